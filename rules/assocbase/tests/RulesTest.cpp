// Rule generation against brute force over the counts of the seeded baskets, and the edge
// cases of thresholds, non-redundant rules, progress, order and status.
#include "BasketCounts.h"
#include "BruteForceQueries.h"
#include "assocbase/AssocStatus.h"
#include "assocbase/ExtractUniqItems.h"
#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace rules_test {

using namespace ASSOC_NAMESPACE_800;

using Items = std::vector<int>;
using Counts = std::map<Items, int>;

// The map must hold every subset of a counted set, the empty one included: the brute force below
// looks up each antecedent and consequent with at(), which throws when a key is absent.
Counts ReadCounts() { return assoctest::ReadBasketCounts(); }

// Loads the counts that reach the threshold into a dictionary without building the lattice; a test
// that needs the lattice calls buildLattice afterwards. The settings are passed by address, so
// callers declare them before the dictionary and they are destroyed after it.
std::unique_ptr<SetDictionary> Dictionary(DictionarySettings& settings, const Counts& counts, int threshold) {
    auto d = std::make_unique<SetDictionary>(4, &settings, false);
    // Level 0 carries the number of transactions, the base of every support: with 10 here and a
    // set counted 8 times, the support is 0.8. It is set on its own because the loop below skips
    // the empty set.
    d->defineLevel0(new SetCounter(counts.at({}), 0));
    // The map orders its keys lexicographically, so sets are not added level by level: {1, 2}
    // comes before {2}, though after its prefix {1}.
    for (const auto& [items, count] : counts)
        if (!items.empty() && count >= threshold) d->addSet(items.data(), static_cast<int>(items.size()), new SetCounter(count, 0));
    return d;
}

using assoctest::ItemsOf;
using assoctest::RuleOf;
using Rule = assoctest::RuleTuple;

// Keeps the two measures of each progress report as a pair, so that a test can compare the whole
// sequence of reports at once.
class Listener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        seen.emplace_back(report->DiscreteMeasure("bounds"), report->DiscreteMeasure("setTotal"));
        // With 0 the generation runs on: the test below gets all its reports and the OK status.
        return 0;
    }
    std::vector<std::pair<int, int>> seen;
};

TEST(RulesTest, ThresholdsOfSupportAndConfidence) {
    // In doubles 0.29 * 100 is 28.999999999999996, and plain truncation would give 28. The same
    // happens with 0.57 * 100, just below 57. Beyond such rounding noise the function rounds down:
    // 1.5 and 1.4 both give 1.
    EXPECT_EQ(SetDictionary::countThreshold(0.29 * 100), 29);
    EXPECT_EQ(SetDictionary::countThreshold(0.57 * 100), 57);
    EXPECT_EQ(SetDictionary::countThreshold(0.075 * 20), 1);
    EXPECT_EQ(SetDictionary::countThreshold(0.07 * 20), 1);
    // A confidence of 0 divides a count by 0: no antecedent count lies above the bound.
    EXPECT_EQ(SetDictionary::countThreshold(5 / 0.0), INT_MAX);
    // Converting NaN or a double outside the range of int is undefined in C++, so these values
    // have to be caught before the cast: NaN ends at the upper limit and -1e300 at the lower one.
    EXPECT_EQ(SetDictionary::countThreshold(std::nan("")), INT_MAX);
    EXPECT_EQ(SetDictionary::countThreshold(-1e300), INT_MIN);
    // The support threshold is the pruning one: a count must reach the support.
    EXPECT_EQ(SetDictionary::Threshold(0.29 * 100), 29);
    // Here 1.5 and 1.4 become 2, where countThreshold gives 1: a minimum count rounds up and an
    // upper bound on a count rounds down.
    EXPECT_EQ(SetDictionary::Threshold(0.075 * 20), 2);
    EXPECT_EQ(SetDictionary::Threshold(0.07 * 20), 2);
}

TEST(RulesTest, AllRulesEqualBruteForce) {
    const Counts counts = ReadCounts();
    for (double support : {0.01, 0.05}) {
        for (double confidence : {0.5, 0.8, 0.95}) {
            DictionarySettings settings;
            // With 1000 baskets the supports 0.01 and 0.05 ask for counts of 10 and 50. The
            // dictionary holds just the sets that reach this, and the enumeration below skips the
            // same ones.
            const int minCount = SetDictionary::Threshold(support * 1000);
            auto d = Dictionary(settings, counts, minCount);
            std::vector<AssociationRule> rules;
            AkCommon_820::AkStatus* status = d->CreateNgetRules(support, confidence, rules, nullptr, false);
            // Success is recognised by address: the OK status is the dictionary's own object and
            // is not deleted here, unlike the warning and error statuses further down.
            EXPECT_EQ(status, d->GetOkStatus());
            std::vector<AssociationRule> expected;
            for (const auto& [s, cS] : counts) {
                if (cS < minCount || s.empty()) continue;
                // The condition cS / cA >= confidence is turned into a bound on the antecedent
                // count, cA <= cS / confidence. With cS = 40 and confidence 0.8, antecedents
                // counted up to 50 times qualify.
                const int limit = SetDictionary::countThreshold(cS / confidence);
                // Each mask picks an antecedent. The full mask is left out because its consequent
                // would be empty, while mask 0 gives the rule with the empty antecedent; a set of
                // 3 items has masks 0 to 6, so seven candidates.
                for (unsigned mask = 0; mask + 1 < (1u << s.size()); ++mask) {
                    Items a;
                    Items c;
                    // For {2, 4, 7} and mask 5 (binary 101), a is {2, 7} and c is {4}. Both keep
                    // the order of s, which the lookups in counts depend on.
                    for (size_t i = 0; i < s.size(); ++i) ((mask >> i) & 1u ? a : c).push_back(s[i]);
                    const int cA = counts.at(a);
                    if (cA > limit) continue;
                    const double conf = static_cast<double>(cS) / cA;
                    // Lift is the confidence over the consequent's support. With cS = 40, cA = 50
                    // and a consequent counted 200 times, confidence is 0.8 and lift 0.8 / 200 *
                    // 1000 = 4.
                    expected.emplace_back(ItemSet(a.data(), static_cast<int>(a.size())),
                                          ItemSet(c.data(), static_cast<int>(c.size())), cS / 1000.0, conf,
                                          conf / counts.at(c) * 1000.0);
                }
            }
            // The lists are compared index by index, and std::sort may swap elements that compare
            // equal, so this relies on the comparison telling any two different rules apart.
            std::sort(expected.begin(), expected.end(), RuleComparison::rulesConfCompare);
            ASSERT_EQ(rules.size(), expected.size()) << support << " " << confidence;
            for (size_t i = 0; i < rules.size(); ++i) EXPECT_EQ(RuleOf(rules[i]), RuleOf(expected[i])) << i;
        }
    }
}

TEST(RulesTest, EmptyAntecedentAndNonRedundantPairs) {
    DictionarySettings settings;
    SetDictionary d(2, &settings, false);
    d.defineLevel0(new SetCounter(10, 0));
    const int a[] = {1};
    const int b[] = {2};
    const int ab[] = {1, 2};
    d.addSet(a, 1, new SetCounter(8, 0));
    std::vector<AssociationRule> rules;
    EXPECT_EQ(d.CreateNgetRules(0.1, 0.75, rules, nullptr, false), d.GetOkStatus());
    ASSERT_EQ(rules.size(), 1u);
    // The set {1} yields the single rule {} => {1}: confidence 8 / 10 = 0.8 passes 0.75, and lift
    // is 0.8 / 0.8 = 1. An empty antecedent thus always has lift 1.
    EXPECT_EQ(RuleOf(rules[0]), Rule(Items{}, Items{1}, 0.8, 0.8, 1.0));

    DictionarySettings s2;
    SetDictionary pairs(2, &s2, false);
    pairs.defineLevel0(new SetCounter(10, 0));
    pairs.addSet(a, 1, new SetCounter(5, 0));
    pairs.addSet(b, 1, new SetCounter(5, 0));
    pairs.addSet(ab, 2, new SetCounter(5, 0));
    // The non-redundant generation below runs on the built lattice, so this comes after the last
    // addSet.
    pairs.buildLattice();
    std::vector<AssociationRule> nonredundant;
    EXPECT_EQ(pairs.CreateNgetRules(0.1, 0.9, nonredundant, nullptr, true), pairs.GetOkStatus());
    ASSERT_EQ(nonredundant.size(), 2u);
    // Both rules have confidence 5 / 5 = 1 and lift 1 / 0.5 = 2, and the tie is settled by the
    // antecedent. The rules from the empty set reach only 0.5 and fail the 0.9.
    EXPECT_EQ(RuleOf(nonredundant[0]), Rule(Items{1}, Items{2}, 0.5, 1.0, 2.0));
    EXPECT_EQ(RuleOf(nonredundant[1]), Rule(Items{2}, Items{1}, 0.5, 1.0, 2.0));
}

TEST(RulesTest, ProgressOrderAndStatuses) {
    DictionarySettings settings;
    settings.SetReportFrequency(1);
    SetDictionary d(2, &settings, false);
    d.defineLevel0(new SetCounter(10, 0));
    const int a[] = {1};
    const int b[] = {2};
    d.addSet(a, 1, new SetCounter(6, 0));
    d.addSet(b, 1, new SetCounter(7, 0));
    Listener listener;
    // The list is deliberately not empty: CreateNgetRules adds to what the caller passes and then
    // sorts the whole list.
    std::vector<AssociationRule> rules{AssociationRule(ItemSet(5), ItemSet(6), 0.1, 0.99, 1.0)};
    EXPECT_EQ(d.CreateNgetRules(0.5, 0.5, rules, &listener, false), d.GetOkStatus());
    // The total of 3 counts the empty set with {1} and {2}. At frequency 1 there is a report for
    // each set and a closing one, hence {3, 3} twice.
    EXPECT_EQ(listener.seen, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}, {3, 3}}));
    // The rule that was there is sorted with the new ones (confidence 0.99 before 0.7, 0.6).
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(ItemsOf(rules[0].getAntecedent()), Items{5});
    EXPECT_DOUBLE_EQ(rules[1].getConfidence(), 0.7);

    // Equal confidence and support: the smaller antecedent first.
    const int i1[] = {2};
    // By item values alone {1, 3} would precede {2}. The expected order shows that the number of
    // items is compared first.
    const int i2[] = {1, 3};
    std::vector<AssociationRule> order{AssociationRule(ItemSet(i2, 2), ItemSet(4), 0.2, 0.5, 1),
                                       AssociationRule(ItemSet(i1, 1), ItemSet(1), 0.2, 0.5, 1)};
    d.sortRulesByConfidence(order);
    EXPECT_EQ(ItemsOf(order[0].getAntecedent()), Items{2});
    // The rule with NaN figures must not sort ahead of an ordinary one, even though its consequent
    // {2} is the smaller. std::sort needs a strict weak ordering, and NaN breaks one that is built
    // on plain < alone.
    EXPECT_FALSE(RuleComparison::rulesConfCompare(AssociationRule(ItemSet(1), ItemSet(2), NAN, NAN, 1),
                                                  AssociationRule(ItemSet(1), ItemSet(3), 0.1, 0.1, 1)));

    // No item set: a new warning; a cancel: a new error 1 and no new rules.
    DictionarySettings s2;
    SetDictionary empty(2, &s2, false);
    empty.defineLevel0(new SetCounter(4, 0));
    // A status other than OK is a new object that belongs to the caller, so it goes into a
    // unique_ptr.
    std::unique_ptr<AkCommon_820::AkStatus> warning(empty.CreateNgetRules(0.1, 0.1, rules, nullptr, false));
    EXPECT_TRUE(warning->IsWarning());
    EXPECT_EQ(warning->GetErrorCode(), AssocStatus::kEmptyLattice);
    d.Cancel();
    std::vector<AssociationRule> none;
    // The cancel was requested before this call and still holds: starting a generation does not
    // reset the flag. The same dictionary produced rules above, so the error comes from the cancel
    // alone.
    std::unique_ptr<AkCommon_820::AkStatus> cancelled(d.CreateNgetRules(0.5, 0.5, none, nullptr, false));
    EXPECT_TRUE(cancelled->IsError());
    EXPECT_EQ(cancelled->GetErrorCode(), AssocStatus::kCancelled);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(d.isCancelSeen());
}

TEST(RulesTest, HeapRisesNewerEqualCountsAndSortsItems) {
    Heap heap(4);
    ItemSet s1(1), s2(2), s3(3);
    SetCounter c5(5, 0), c5b(5, 0), c9(9, 0);
    // The pairs are allocated here and freed after remove() hands them back. The sets and counters
    // they point to live on the stack, so a pair must not delete them.
    heap.insert(new ISCPair{&s1, &c5});
    heap.insert(new ISCPair{&s2, &c5b});
    heap.insert(new ISCPair{&s3, &c9});
    std::vector<ItemSet*> order;
    while (heap.size() > 0) {
        std::unique_ptr<ISCPair> p(heap.remove());
        order.push_back(p->set);
    }
    // The count 9 leaves first; of the two counts of 5, the one inserted later, s2, leaves before
    // s1.
    EXPECT_EQ(order, (std::vector<ItemSet*>{&s3, &s2, &s1}));
    DictionarySettings settings;
    SetDictionary d(1, &settings, false);
    std::map<int, ConsequentDescriptor> candidates{{4, ConsequentDescriptor(4, 0.1, 0.5, 1)},
                                                   {2, ConsequentDescriptor(2, 0.1, 0.5, 1)},
                                                   {9, ConsequentDescriptor(9, 0.1, 0.7, 1)}};
    std::vector<ConsequentDescriptor> out;
    // Item 9 leads with confidence 0.7. Items 2 and 4 tie at 0.5, the smaller item wins, and the
    // limit of 2 cuts off item 4.
    d.sortItemsByConfidence(candidates, 2, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].getItem(), 9);
    EXPECT_EQ(out[1].getItem(), 2);
    out.clear();
    // A limit of -1 means no limit, so all three candidates come back.
    d.sortItemsByConfidence(candidates, -1, out);
    EXPECT_EQ(out.size(), 3u);
}

TEST(RulesTest, UniqueItemsAndItemSetsOfRules) {
    const int ab[] = {1, 2};
    std::vector<AssociationRule> rules{AssociationRule(ItemSet(), ItemSet(3), 0.5, 0.5, 1),
                                       AssociationRule(ItemSet(ab, 2), ItemSet(3), 0.2, 0.8, 1.6),
                                       AssociationRule(ItemSet(1), ItemSet(2), 0.3, 0.6, 1.2),
                                       AssociationRule(ItemSet(2), ItemSet(1), 0.3, 0.6, 1.2)};
    // The eight sides of these four rules hold five distinct sets: {}, {1}, {2}, {3} and {1, 2}.
    ExtractUniqItems u(rules);
    EXPECT_EQ(u.getNUniqItems(), 3);
    EXPECT_EQ(ItemsOf(u.getUniqItems()), (Items{1, 2, 3}));
    EXPECT_EQ(u.getNUniqItemsets(), 5);
    // Item set numbers start at 1 and run by size, then by items, so {1, 2} comes after {3}. Item
    // indexes start at 0: item 3 is at 2. Both lookups answer -1 for something not present.
    EXPECT_EQ(u.indexOfUniqItemset(ItemSet()), 1);
    EXPECT_EQ(u.indexOfUniqItemset(ItemSet(1)), 2);
    EXPECT_EQ(u.indexOfUniqItemset(ItemSet(2)), 3);
    EXPECT_EQ(u.indexOfUniqItemset(ItemSet(3)), 4);
    EXPECT_EQ(u.indexOfUniqItemset(ItemSet(ab, 2)), 5);
    EXPECT_EQ(u.indexOfUniqItemset(ItemSet(7)), -1);
    EXPECT_EQ(u.indexOfUniqItem(3), 2);
    EXPECT_EQ(u.indexOfUniqItem(9), -1);
    std::vector<AssociationRule> none;
    EXPECT_EQ(ExtractUniqItems(none).getNUniqItemsets(), 0);

    HashtablePair singles(5);
    for (int item : {8, 3, 5}) singles.put(new ItemSet(item), new SetCounter(1, 0));
    ExtractUniqItems fromTable(singles);
    // The items were put in as 8, 3, 5 and come out ascending. Built from a table instead of
    // rules, the object has items but no item sets.
    EXPECT_EQ(ItemsOf(fromTable.getUniqItems()), (Items{3, 5, 8}));
    EXPECT_EQ(fromTable.getNUniqItemsets(), 0);
}

TEST(RulesTest, ConstrainedRulesEqualBruteForce) {
    const Counts counts = ReadCounts();
    DictionarySettings settings;
    auto d = Dictionary(settings, counts, 10);
    d->buildLattice();
    // The enumeration gets only the sets the dictionary was loaded with: 10 of 1000 baskets is the
    // support 0.01 that every query below asks for, so no query reaches below what is stored.
    Counts frequent;
    for (const auto& [items, count] : counts)
        if (count >= 10 || items.empty()) frequent[items] = count;
    assoctest::ExpectConstrainedRules(
        *d, frequent, assoctest::kBaskets,
        {
            {0.2, 1, 0.01, 1, 0, 'C', {}, {}, false, 0, 4, {}, {}, false, 1, 4, -1},
            {0.2, 1, 0.01, 1, 0, 'S', {1}, {1, 2, 3, 5}, true, 1, 2, {}, {}, false, 1, 1, -1},
            {0.1, 0.9, 0.01, 0.5, 0, 'L', {}, {}, false, 1, 3, {2}, {}, false, 1, 2, -1},
            {0.1, 1, 0.01, 1, 1.5, 'L', {}, {}, false, 1, 3, {}, {3, 5, 7}, true, 1, 2, 7},
            {0.1, 1, 0.01, 1, 0, 'C', {}, {1, 2, 3, 4, 5, 6}, true, 1, 2, {}, {1, 2, 3, 4, 5, 6, 7, 8}, true, 1, 2, -1},
            {0.5, 1, 0.01, 1, 0, 'C', {}, {}, false, 0, 4, {}, {}, false, 1, 4, 0},
        });
    // Single items predicted by one-item consequents, each once, at most 3.
    std::vector<ConsequentDescriptor> items;
    EXPECT_EQ(d->GetItemsSpecial(0.3, 1, 0.01, 1, 0, 'C', nullptr, nullptr, 1, 3, nullptr, 3, items, nullptr),
              d->GetOkStatus());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NE(items[0].getItem(), items[1].getItem());
    EXPECT_GE(items[0].getConfidence(), items[1].getConfidence());
}

}  // namespace rules_test
