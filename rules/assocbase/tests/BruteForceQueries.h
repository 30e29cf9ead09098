#ifndef ASSOCBASE_TESTS_BRUTEFORCEQUERIES_H
#define ASSOCBASE_TESTS_BRUTEFORCEQUERIES_H

// The rule and item queries of a lattice checked against enumerations of the frequent sets'
// counts alone: constrained rules, recommendations for a basket and the support of the k best
// supersets. frequent holds every stored set with its count (the empty set counting the n
// transactions).
#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace assoctest {

using Items = std::vector<int>;
using Counts = std::map<Items, int>;

inline Items ItemsOf(const ASSOC_NAMESPACE_800::ItemSet& s) { return Items(s.getItems(), s.getItems() + s.getSize()); }

inline ASSOC_NAMESPACE_800::ItemSet SetOf(const Items& items) {
    return ASSOC_NAMESPACE_800::ItemSet(items.data(), static_cast<int>(items.size()));
}

using RuleTuple = std::tuple<Items, Items, double, double, double>;

inline RuleTuple RuleOf(const ASSOC_NAMESPACE_800::AssociationRule& r) {
    return RuleTuple(ItemsOf(r.getAntecedent()), ItemsOf(r.getConsequent()), r.getSupport(), r.getConfidence(),
                     r.getLift());
}

// One call of GetRulesSpecial; an "in" list applies only when given.
struct RuleConstraints {
    double minConf, maxConf, minSupp, maxSupp, minLift;
    char order;
    Items antHas, antIn;
    bool antInGiven;
    int antMin, antMax;
    Items conHas, conIn;
    bool conInGiven;
    int conMin, conMax, maxRules;
};

// The rules of the frequent sets within the constraints, sorted and cut as GetRulesSpecial does.
inline std::vector<ASSOC_NAMESPACE_800::AssociationRule> ConstrainedRules(const Counts& frequent, int n,
                                                                          const RuleConstraints& c) {
    using namespace ASSOC_NAMESPACE_800;
    std::vector<AssociationRule> expected;
    const int minCount = SetDictionary::countThreshold(n * c.minSupp);
    const int maxCount = SetDictionary::countThreshold(n * c.maxSupp);
    auto subset = [](const Items& a, const Items& b) { return std::includes(b.begin(), b.end(), a.begin(), a.end()); };
    for (const auto& [s, cS] : frequent) {
        if (cS < minCount || cS > maxCount || s.empty()) continue;
        const double support = static_cast<double>(cS) / n;
        if (support < c.minSupp || support > c.maxSupp) continue;
        for (unsigned mask = 0; mask < (1u << s.size()); ++mask) {
            Items a;
            Items con;
            for (size_t i = 0; i < s.size(); ++i) ((mask >> i) & 1u ? a : con).push_back(s[i]);
            const int an = static_cast<int>(a.size());
            const int cn = static_cast<int>(con.size());
            const double conf = static_cast<double>(cS) / frequent.at(a);
            if (an < c.antMin || an > c.antMax || !subset(c.antHas, a) || (c.antInGiven && !subset(a, c.antIn)) ||
                conf < c.minConf || conf > c.maxConf || cn < c.conMin || cn > c.conMax ||
                (c.conInGiven && !subset(con, c.conIn)) || !subset(c.conHas, con))
                continue;
            const double lift = conf / frequent.at(con) * n;
            if (lift >= c.minLift) expected.emplace_back(SetOf(a), SetOf(con), support, conf, lift);
        }
    }
    if (c.order == 'S') std::sort(expected.begin(), expected.end(), RuleComparison::rulesSuppCompare);
    if (c.order == 'L') std::sort(expected.begin(), expected.end(), RuleComparison::rulesLiftCompare);
    if (c.order == 'C') std::sort(expected.begin(), expected.end(), RuleComparison::rulesConfCompare);
    if (c.maxRules >= 0 && static_cast<int>(expected.size()) > c.maxRules)
        expected.erase(expected.begin() + c.maxRules, expected.end());
    return expected;
}

// GetRulesSpecial of every case equals the enumeration; the cases that cut nothing find some rules.
inline void ExpectConstrainedRules(ASSOC_NAMESPACE_800::SetDictionary& d, const Counts& frequent, int n,
                                   const std::vector<RuleConstraints>& cases) {
    using namespace ASSOC_NAMESPACE_800;
    for (const RuleConstraints& c : cases) {
        const std::vector<AssociationRule> expected = ConstrainedRules(frequent, n, c);
        ItemSet antHas = SetOf(c.antHas);
        ItemSet antIn = SetOf(c.antIn);
        ItemSet conHas = SetOf(c.conHas);
        ItemSet conIn = SetOf(c.conIn);
        std::vector<AssociationRule> rules;
        EXPECT_EQ(d.GetRulesSpecial(c.minConf, c.maxConf, c.minSupp, c.maxSupp, c.minLift, c.order, &antHas,
                                    c.antInGiven ? &antIn : nullptr, c.antMin, c.antMax, &conHas,
                                    c.conInGiven ? &conIn : nullptr, c.conMin, c.conMax, c.maxRules, false, rules,
                                    nullptr),
                  d.GetOkStatus());
        const std::string label = std::string(1, c.order) + " " + std::to_string(c.minConf) + " " +
                                  std::to_string(c.minLift) + " " + std::to_string(c.antHas.size());
        ASSERT_EQ(rules.size(), expected.size()) << label;
        if (c.maxRules != 0) {
            EXPECT_GT(rules.size(), 2u) << label;
        }
        // Another order key leaves the rules as found: compared as sets.
        std::vector<AssociationRule> want = expected;
        if (c.order != 'S' && c.order != 'C' && c.order != 'L') {
            std::sort(rules.begin(), rules.end(), RuleComparison::rulesConfCompare);
            std::sort(want.begin(), want.end(), RuleComparison::rulesConfCompare);
        }
        for (size_t i = 0; i < rules.size(); ++i) EXPECT_EQ(RuleOf(rules[i]), RuleOf(want[i])) << label << " #" << i;
    }
}

// GetItemsSpecial equals the distinct consequent items of the enumerated one-item-consequent
// rules in their order, at most maxItems, with those rules' measures.
inline void ExpectItemsSpecial(ASSOC_NAMESPACE_800::SetDictionary& d, const Counts& frequent, int n,
                               RuleConstraints c, int maxItems) {
    using namespace ASSOC_NAMESPACE_800;
    c.conHas.clear();
    c.conMin = c.conMax = 1;
    c.maxRules = -1;
    std::vector<ConsequentDescriptor> expected;
    std::vector<int> seen;
    for (const AssociationRule& r : ConstrainedRules(frequent, n, c)) {
        if (static_cast<int>(expected.size()) >= maxItems) break;
        const int item = r.getConsequent().getItemAt(0);
        if (std::find(seen.begin(), seen.end(), item) != seen.end()) continue;
        seen.push_back(item);
        expected.emplace_back(item, r.getSupport(), r.getConfidence(), r.getLift());
    }
    ItemSet antHas = SetOf(c.antHas);
    ItemSet antIn = SetOf(c.antIn);
    ItemSet conIn = SetOf(c.conIn);
    std::vector<ConsequentDescriptor> out;
    EXPECT_EQ(d.GetItemsSpecial(c.minConf, c.maxConf, c.minSupp, c.maxSupp, c.minLift, c.order, &antHas,
                                c.antInGiven ? &antIn : nullptr, c.antMin, c.antMax, c.conInGiven ? &conIn : nullptr,
                                maxItems, out, nullptr),
              d.GetOkStatus());
    ASSERT_EQ(out.size(), expected.size()) << c.order << " " << maxItems;
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].getItem(), expected[i].getItem()) << c.order << " #" << i;
        EXPECT_EQ(out[i].getSupport(), expected[i].getSupport());
        EXPECT_EQ(out[i].getConfidence(), expected[i].getConfidence());
        EXPECT_EQ(out[i].getLift(), expected[i].getLift());
    }
}

// GetItems for the basket: for each item outside it, the best confidence of a rule from a stored
// part of the basket to that item, best first (ties by item), at most maxItems; lift is the
// confidence over the item's support.
inline void ExpectRecommendations(ASSOC_NAMESPACE_800::SetDictionary& d, const Counts& frequent, int n,
                                  const Items& b, int maxItems) {
    using namespace ASSOC_NAMESPACE_800;
    std::map<int, double> best;
    for (const auto& [p, cP] : frequent) {
        if (p.empty() || !std::includes(b.begin(), b.end(), p.begin(), p.end())) continue;
        for (const auto& [q, cQ] : frequent) {
            if (q.size() != p.size() + 1 || !std::includes(q.begin(), q.end(), p.begin(), p.end())) continue;
            Items extra;
            std::set_difference(q.begin(), q.end(), p.begin(), p.end(), std::back_inserter(extra));
            if (std::binary_search(b.begin(), b.end(), extra[0])) continue;
            const double conf = static_cast<double>(cQ) / cP;
            if (!best.count(extra[0]) || conf > best[extra[0]]) best[extra[0]] = conf;
        }
    }
    std::vector<std::pair<double, int>> expected;
    for (const auto& [item, conf] : best) expected.emplace_back(-conf, item);
    std::sort(expected.begin(), expected.end());
    if (static_cast<int>(expected.size()) > maxItems) expected.resize(static_cast<size_t>(maxItems));
    ItemSet basket = SetOf(b);
    std::vector<ConsequentDescriptor> out;
    EXPECT_EQ(d.GetItems(&basket, maxItems, out), d.GetOkStatus());
    ASSERT_EQ(out.size(), expected.size()) << ::testing::PrintToString(b);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].getItem(), expected[i].second) << ::testing::PrintToString(b) << " #" << i;
        EXPECT_EQ(out[i].getConfidence(), -expected[i].first);
        EXPECT_DOUBLE_EQ(out[i].getLift(), out[i].getConfidence() / frequent.at({out[i].getItem()}) * n);
    }
}

// FindSupport of the set for k = 1, 2, 5, 17, the number of its stored supersets (itself
// included) and one more: the k-th largest count over n, or -1.
inline void ExpectKBestSupport(ASSOC_NAMESPACE_800::SetDictionary& d, const Counts& frequent, int n,
                               const Items& start) {
    std::vector<int> counts;
    for (const auto& [items, count] : frequent)
        if (std::includes(items.begin(), items.end(), start.begin(), start.end())) counts.push_back(count);
    std::sort(counts.rbegin(), counts.rend());
    const ASSOC_NAMESPACE_800::ItemSet s = SetOf(start);
    const int all = static_cast<int>(counts.size());
    for (int k : {1, 2, 5, 17, all, all + 1}) {
        const double expected = k >= 1 && k <= all ? static_cast<double>(counts[static_cast<size_t>(k - 1)]) / n : -1;
        EXPECT_EQ(d.FindSupport(&s, k), expected) << ::testing::PrintToString(start) << " k " << k;
    }
}

} // namespace assoctest

#endif
