// The rule model built by hand: measures, consequent texts, the lattice completion and its
// supports, and the subset walk.
#include "AssocTestSupport.h"

#include <map>
#include <sstream>

namespace rule_model_test {

using namespace assoctest;
using ASSOC_NAMESPACE_800::ISCPair;
using ASSOC_NAMESPACE_800::ItemSet;
using Impl = AssociationRuleModel::AssociationRuleModelImpl;

// The vector lives only until Set returns, so the helper relies on ItemSet holding its own items.
// Taking it by value lets the tests pass braced lists.
ItemSet Set(std::vector<int> items) { return ItemSet(items.data(), static_cast<int>(items.size())); }

// Every set of the table as its items, with (support, adjacent items).
std::map<std::vector<int>, std::pair<double, std::vector<int>>> Lattice(const Impl& impl) {
    // Keyed by the item lists, so two lattices compare equal whatever order the hash table yields
    // its sets in.
    std::map<std::vector<int>, std::pair<double, std::vector<int>>> out;
    for (auto it = impl.GetTable().begin(); it != impl.GetTable().end(); ++it) {
        std::vector<int> items((*it).set->getItems(), (*it).set->getItems() + (*it).set->getSize());
        // The cast is unchecked: it needs every counter in the table to be a RuleSetDescriptor,
        // including those of the sets that BuildLattice added.
        const auto* record = static_cast<const RuleSetDescriptor*>((*it).counter);
        out[items] = {record->GetSupport(), record->GetAdjacentItems()};
    }
    return out;
}

// One bucket makes all sets share a bucket, and 1000 is far more than the ten sets, so both
// lookups among colliding sets and walks over empty buckets are run.
TEST(RuleModelTest, LatticeOfTwoSetsWhateverTheBucketCount) {
    using Entry = std::pair<double, std::vector<int>>;
    // An unlisted subset takes the largest support among the listed sets that contain it: {2} lies
    // in {1, 2, 3} at 0.2 and in {2, 4} at 0.3 and gets 0.3, while {1} gets 0.2. The empty set
    // gets 1.0 instead. The adjacent items are those that extend a set by one item to another set
    // of the table, so {4} has just 2, by way of {2, 4}.
    const std::map<std::vector<int>, Entry> expected{
        {{}, {1.0, {1, 2, 3, 4}}},  {{1}, {0.2, {2, 3}}},      {{2}, {0.3, {1, 3, 4}}}, {{3}, {0.2, {1, 2}}},
        {{4}, {0.3, {2}}},          {{1, 2}, {0.2, {3}}},      {{1, 3}, {0.2, {2}}},   {{2, 3}, {0.2, {1}}},
        {{1, 2, 3}, {0.2, {}}},     {{2, 4}, {0.3, {}}}};
    for (int buckets : {1, 2, 3, 89, 1000}) {
        Impl impl(buckets);
        impl.AddItemSet(1, {1, 2, 3}, 0.2);
        impl.AddItemSet(2, {2, 4}, 0.3);
        impl.BuildLattice();
        // Exact comparison of the doubles works because supports are handed down unchanged, not
        // calculated.
        EXPECT_EQ(Lattice(impl), expected) << buckets << " buckets";
    }
}

TEST(RuleModelTest, ListedEmptySetAndSubsetsKeepTheirSupport) {
    Impl impl;
    // A listed empty set keeps 0.9 and does not get the 1.0 that an unlisted one is given.
    impl.AddItemSet(1, {}, 0.9);
    impl.AddItemSet(2, {5}, 0.1);
    impl.AddItemSet(3, {5, 6}, 0.4); // not a count the data could give: the listed value stays
    impl.BuildLattice();
    const auto lattice = Lattice(impl);
    EXPECT_EQ(lattice.at({}).first, 0.9);
    EXPECT_EQ(lattice.at({5}).first, 0.1);
    // {6} is not listed, so it is filled in from {5, 6}.
    EXPECT_EQ(lattice.at({6}).first, 0.4);
}

TEST(RuleModelTest, MeasuresAreComputedWhenNotGiven) {
    Impl impl;
    impl.AddItem(1, "a");
    impl.AddItem(2, "b");
    impl.AddItemSet(10, {1}, 0.5);
    impl.AddItemSet(11, {2}, 0.4);
    // Support 0.0 makes the affinity denominator of rule 3 zero: 0.0 + 0.0 - 0.0.
    impl.AddItemSet(12, {}, 0.0);
    // The arguments are rule id, antecedent set id, consequent set id, support, confidence, lift,
    // leverage and affinity. A -1 in the last three means "not given" and has the measure
    // computed.
    ASSERT_TRUE(impl.AddRule(1, 10, 11, 0.2, 0.4, -1, -1, -1));
    ASSERT_TRUE(impl.AddRule(2, 10, 11, 0.2, 0.4, 3.0, 0.25, 0.75));
    // Antecedent and consequent supports adding up to the rule support: no affinity.
    ASSERT_TRUE(impl.AddRule(3, 12, 12, 0.0, 0.0, -1, -1, -1));
    // A rule naming an unknown set id, here 99 as consequent and 98 as antecedent, is refused by
    // the return value and leaves no entry behind, as the count of two below confirms.
    EXPECT_FALSE(impl.AddRule(4, 10, 99, 0.2, 0.4, -1, -1, -1));
    EXPECT_FALSE(impl.AddRule(5, 98, 11, 0.2, 0.4, -1, -1, -1));
    // Rules are kept in the record of their antecedent set, in the order they were added.
    const auto& rules = impl.GetRecord(Set({1}))->GetRules();
    ASSERT_EQ(rules.size(), 2u);
    // Lift is confidence over consequent support. Both are 0.4 here, so it comes to 1.
    EXPECT_DOUBLE_EQ(rules[0].lift, 0.4 / 0.4);
    EXPECT_DOUBLE_EQ(rules[0].leverage, 0.2 - 0.4 * 0.5);
    // Affinity is the rule support over the support of either side occurring: 0.2 / 0.7, about
    // 0.286.
    EXPECT_DOUBLE_EQ(rules[0].affinity, 0.2 / (0.4 + 0.5 - 0.2));
    // Deployability has no argument in AddRule, so it is derived: antecedent support less rule
    // support, 0.3.
    EXPECT_DOUBLE_EQ(rules[0].deployability, 0.5 - 0.2);
    EXPECT_EQ(rules[1].lift, 3.0);
    EXPECT_EQ(rules[1].leverage, 0.25);
    EXPECT_EQ(rules[1].affinity, 0.75);
    // With a zero denominator no division takes place and affinity stays at its -1 marker.
    EXPECT_EQ(impl.GetRecord(ItemSet())->GetRules().at(0).affinity, -1.0);
    // One consequent set used twice gives one entry; the empty consequent one of its own.
    EXPECT_EQ(impl.GetAllConsItems(), (std::vector<std::vector<std::string>>{{"b"}, {}}));
    // Item 2 occurs as a consequent alone and the empty antecedent contributes nothing, which
    // leaves item 1.
    EXPECT_EQ(impl.GetAntecedentItems(), (std::set<int>{1}));
}

TEST(RuleModelTest, FirstRecordingsWinAndItemRefsAreSorted) {
    Impl impl;
    impl.AddItem(1, "a");
    impl.AddItem(1, "z");
    impl.AddItem(2, "a");
    // Item 2 carries the same text, but the text stays mapped to the id that claimed it first.
    EXPECT_EQ(impl.GetItemMap().at("a"), 1);
    impl.AddItemSet(1, {3, 1, 3}, 0.5); // sorted, the repeated item once
    impl.AddItemSet(2, {1, 3}, 0.7);    // equal to set 1: keeps set 1's record
    impl.AddItemSet(1, {4}, 0.9);       // id already used: the table takes the set, the id keeps {1, 3}
    impl.AddItemSet(3, {2}, 0.2);
    ASSERT_NE(impl.GetRecord(Set({1, 3})), nullptr);
    EXPECT_EQ(impl.GetRecord(Set({1, 3}))->GetSupport(), 0.5);
    // Set id 2 leads to the record that set 1 created for {1, 3}, so the rule is counted there.
    EXPECT_TRUE(impl.AddRule(1, 2, 3, 0.1, 0.2, -1, -1, -1));
    EXPECT_EQ(impl.GetRecord(Set({1, 3}))->GetNRules(), 1);
    ASSERT_NE(impl.GetRecord(Set({4})), nullptr);
    EXPECT_EQ(impl.GetRecord(Set({4}))->GetNRules(), 0);
    // Item 3 has no text: the consequent names it by an empty text.
    EXPECT_TRUE(impl.AddRule(2, 3, 1, 0.1, 0.2, -1, -1, -1));
    // Consequent set id 1 still yields the texts of {1, 3}, not of {4}, and item 1 is still "a"
    // although "z" was offered later.
    EXPECT_EQ(impl.GetAllConsItems().back(), (std::vector<std::string>{"a", ""}));
    impl.AddVarValAndItem("f", "1", "f=1");
    impl.AddVarValAndItem("f", "1", "other");
    EXPECT_EQ(impl.GetItem("f", "1"), "f=1");
    // An unknown field and value pair gives an empty text, not an error.
    EXPECT_EQ(impl.GetItem("f", "2"), "");
}

TEST(RuleModelTest, SubsetWalkStopsBelowTheSupport) {
    Impl impl;
    impl.AddItemSet(1, {1, 2}, 0.3);
    impl.AddItemSet(2, {1, 3}, 0.1);
    impl.AddItemSet(3, {1}, 0.5);
    impl.BuildLattice();
    // Item 9 is in no set of the table; the walk has to pass over it.
    const ItemSet basket = Set({1, 2, 3, 9});
    std::vector<ISCPair*> found;
    impl.FindSubsets(&basket, 0.0, found);
    std::vector<std::vector<int>> sets;
    // The found pointers lead into the table of impl, so the items are copied out while impl is
    // alive and nothing is deleted here.
    for (const ISCPair* p : found) sets.emplace_back(p->set->getItems(), p->set->getItems() + p->set->getSize());
    // The order is checked too: smaller sets come before larger ones, and sets of one size follow
    // their items.
    EXPECT_EQ(sets, (std::vector<std::vector<int>>{{}, {1}, {2}, {3}, {1, 2}, {1, 3}}));
    found.clear();
    impl.FindSubsets(&basket, 0.2, found);
    EXPECT_EQ(found.size(), 4u); // {}, {1}, {2}, {1, 2}: {3} has 0.1 from {1, 3}
    found.clear();
    const ItemSet only2 = Set({2});
    impl.FindSubsets(&only2, 0.0, found);
    // The basket {2} reaches the empty set and {2}. {1, 2} stays out since item 1 is missing from
    // the basket.
    EXPECT_EQ(found.size(), 2u);
}

TEST(RuleModelTest, DisplaysNameTheirParts) {
    AssociationRuleModel model;
    model.AddItem(1, "a");
    model.AddItemSet(1, {1}, 0.5);
    model.AddItemSet(2, {}, 1.0);
    // The antecedent is the empty set with support 1.0 and the consequent is {1}, so the computed
    // lift is 0.5 / 0.5 = 1 and the deployability 1.0 - 0.5 = 0.5, as the display shows below.
    model.AddRule(4, 2, 1, 0.5, 0.5, -1, -1, -1);
    model.BuildLattice();
    std::ostringstream out;
    model.Display(out);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("\nBegin display of AssociationRuleModel.\n", 0), 0u);
    // Both the empty set and {1} are listed, so completing the lattice adds no third set.
    EXPECT_NE(text.find("Hashtable contains 2 itemsets."), std::string::npos);
    EXPECT_NE(text.find("Rule Id = 4, support = 0.5, confidence = 0.5, lift = 1, deployability = 0.5\n"
                        "Consequent:  1 End of Set \n"),
              std::string::npos);
    EXPECT_NE(text.find("Adjacent list: 1  \n"), std::string::npos);
    // The sole antecedent is empty, so no item is collected.
    EXPECT_NE(text.find("Set for antecedent items has 0 elements."), std::string::npos);
    EXPECT_NE(text.find("End display of AssociationRuleModel.\n"), std::string::npos);
    AssocRuleDescriptor d;
    d.SetRuleId(3);
    d.SetSortCriterion(AssociationCaseVarName::AntecedentSupport);
    d.SetCriterionValue(0.25);
    std::ostringstream one;
    d.Display(one);
    EXPECT_EQ(one.str(), "Begin display of AssocRuleDescriptor object.\n"
                         "Rule id = 3, sorting criterion is Antecedent Support, value = 0.25\n"
                         "End display of AssocRuleDescriptor object.\n");
}

}  // namespace rule_model_test
