// Basket scoring of the association rule model: options, basket encoding, the subset walk and
// the ranking of the rules found.
#include "assoceval/AssociationRuleModel.h"

#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreValue.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace AkVelmoraScore_820 {

using ASSOC_NAMESPACE_800::ISCPair;
using ASSOC_NAMESPACE_800::ItemSet;
namespace Names = AssociationCaseVarName;
using Impl = AssociationRuleModel::AssociationRuleModelImpl;

namespace {

// Defaults of the options.
constexpr int kDefaultMaxNumResult = 1000;
// These bounds are checked before an option's number is cast to its enum, so they have to name the
// last enumerator when one is added.
constexpr int kLastSortCriterion = Names::Affinity;
constexpr int kLastComparison = Names::NoComparison;

const RuleSetDescriptor* RecordOf(const ISCPair* pair) {
    return static_cast<const RuleSetDescriptor*>(pair->counter);
}

// The record must not be null here. GetScore sees to that, as it reads most options only once a
// basket has been found in the record.
int IntOption(const ScoreCaseRecord* record, const char* name, int fallback) {
    const ScoreValue* v = record->Get(name);
    return v != nullptr ? v->GetInt() : fallback;
}

double RealOption(const ScoreCaseRecord* record, const char* name, double fallback) {
    const ScoreValue* v = record->Get(name);
    return v != nullptr ? v->GetDouble() : fallback;
}

// A share option: below 0, above 1 (or not a number) gives 0.
double ShareOption(const ScoreCaseRecord* record, const char* name) {
    // The test is written as "inside the range" because a value that is not a number fails both
    // comparisons and so becomes 0.
    const double x = RealOption(record, name, 0.0);
    return x >= 0.0 && x <= 1.0 ? x : 0.0;
}

// Greater values first; a value that is not a number after every number, so that the order
// stays a strict weak order.
bool GreaterCriterion(double a, double b) {
    // With 0.5 and NaN, 0.5 goes first; NaN never goes before 0.5 nor before another NaN. A plain
    // a > b would make NaN equivalent to every number and break the sort's requirement.
    if (std::isnan(b)) return !std::isnan(a);
    return a > b;
}

} // namespace

// Only the space separates items, and runs of spaces give no empty pieces. An item text that
// itself contains a space can be matched only through the list form of the basket.
bool Impl::EncodeBasket(const std::string& text, ItemSet& basket) const {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == ' ') {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            // A moved-from string has no specified content, so it is cleared before the next piece
            // is collected.
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return EncodeBasket(pieces, basket);
}

// Returns false when a text is unknown, but the known items are in the basket all the same, each
// once. The caller decides whether an incomplete basket can be used.
bool Impl::EncodeBasket(const std::vector<std::string>& texts, ItemSet& basket) const {
    basket.clear();
    bool all = true;
    for (const std::string& text : texts) {
        const auto found = fItemIndex.find(text);
        if (found == fItemIndex.end()) {
            all = false;
        } else if (!basket.hasItem(found->second)) {
            basket.addItem(found->second);
        }
    }
    return all;
}

// Reads the basket and the options, scores, and fills the result. Without a usable basket the
// caller still gets a result of the right kind, with no rules in it.
AkScore::AkStatus Impl::GetScore(const ScoreCaseRecord* record, ScoreResult*& result) {
    AkScore::AkStatus status;
    ItemSet basket;
    bool scored = false;
    bool antEqBasket = false;
    if (record != nullptr) {
        antEqBasket = IntOption(record, Names::VarName_AntEqBasket, 0) == 1;
        if (const ScoreValue* given = record->Get(Names::VarName_Basket)) {
            bool known = false;
            if (given->GetType() == ScoreValue::STRING) {
                known = EncodeBasket(given->GetString(), basket);
                scored = true;
            } else if (const auto* list = dynamic_cast<const VectorValue<std::string>*>(given)) {
                known = EncodeBasket(list->GetElements(), basket);
                scored = true;
            }
            // A basket with an unknown item cannot equal an antecedent, so it is not scored when
            // equality is asked for. Otherwise unknown items are ignored.
            if (!known && antEqBasket) scored = false;
        }
    }
    int maxNumResult = kDefaultMaxNumResult;
    double minConf = 0.0;
    double minAntSupp = 0.0;
    bool repeat = false;
    Names::AssocSortCriteria criterion = Names::Confidence;
    Names::CompareConsequentBasket comparison = Names::ConsequentNotInBasket;
    if (scored) {
        maxNumResult = IntOption(record, Names::VarName_MaxNumResult, kDefaultMaxNumResult);
        if (maxNumResult < 1) maxNumResult = kDefaultMaxNumResult;
        minConf = ShareOption(record, Names::VarName_MinConf);
        minAntSupp = ShareOption(record, Names::VarName_MinAntSupp);
        repeat = IntOption(record, Names::VarName_RepeatConsequents, 0) == 1;
        const int c = IntOption(record, Names::VarName_SortCriterion, 0);
        // A number outside the enum falls back to 0 before the cast.
        criterion = static_cast<Names::AssocSortCriteria>(c >= 0 && c <= kLastSortCriterion ? c : 0);
        const int k = IntOption(record, Names::VarName_CompConsBasket, 0);
        comparison = static_cast<Names::CompareConsequentBasket>(k >= 0 && k <= kLastComparison ? k : 0);
    }
    if (result == nullptr || result->GetScoreResultType() != ScoreResult::RT_ASSOCIATION_RULE) {
        delete result;
        result = new AssociationRuleResult();
    }
    std::vector<AssocRuleDescriptor> rules;
    if (scored) {
        status = ScoreBasket(basket, maxNumResult, minConf, minAntSupp, repeat, antEqBasket, criterion, comparison,
                             rules);
    }
    // Runs for an unscored record as well, so that a reused result does not keep the rules of the
    // record before.
    static_cast<AssociationRuleResult*>(result)->SetVectorValue(rules);
    return status;
}

double Impl::CriterionValue(const RuleDescriptor& rule, const RuleSetDescriptor& antecedent,
                            Names::AssocSortCriteria criterion) const {
    switch (criterion) {
    case Names::RuleSupport: return rule.support;
    case Names::Lift: return rule.lift;
    // The only criterion taken from the antecedent's record; the others are stored in the rule.
    case Names::AntecedentSupport: return antecedent.GetSupport();
    case Names::Deployability: return rule.deployability;
    case Names::Leverage: return rule.leverage;
    case Names::Affinity: return rule.affinity;
    case Names::Confidence:
    default: return rule.confidence;
    }
}

// Works in three steps: collect the antecedents that fit the basket, rank their rules that pass
// the filters, then take rules from the top until the limit is reached.
AkScore::AkStatus Impl::ScoreBasket(const ItemSet& basket, int maxNumResult, double minConf, double minAntSupp,
                                    bool repeatConsequents, bool antEqBasket, Names::AssocSortCriteria criterion,
                                    Names::CompareConsequentBasket comparison,
                                    std::vector<AssocRuleDescriptor>& rules) const {
    rules.clear();
    std::vector<ISCPair*> candidates;
    if (antEqBasket) {
        // Equality needs one lookup in the table and no walk through the lattice.
        ISCPair* exact = fTable.get(&basket);
        if (exact != nullptr && RecordOf(exact)->GetSupport() >= minAntSupp) candidates.push_back(exact);
    } else {
        ItemSet antecedentItems;
        for (int i = 0; i < basket.getSize(); ++i) {
            if (fAntecedentItems.count(basket.getItemAt(i)) != 0) antecedentItems.addItem(basket.getItemAt(i));
        }
        // Only the walk uses the reduced basket. The consequent tests below need the full one,
        // since an item that occurs only in consequents is missing from the reduced one.
        FindSubsets(&antecedentItems, minAntSupp, candidates);
    }
    std::vector<std::pair<double, const RuleDescriptor*>> ranked;
    for (const ISCPair* candidate : candidates) {
        const RuleSetDescriptor& record = *RecordOf(candidate);
        for (const RuleDescriptor& rule : record.GetRules()) {
            // A confidence of -1, meaning not given, is below any minimum, because minConf is at
            // least 0.
            if (rule.confidence < minConf) continue;
            if (comparison != Names::NoComparison) {
                // True only when the whole consequent is in the basket. With basket {1,2}, the
                // consequent {2,3} passes the "not in basket" test and fails the "in basket" one.
                const bool inBasket = rule.consequent->isSubsetOf(&basket);
                if (comparison == Names::ConsequentNotInBasket && inBasket) continue;
                if (comparison == Names::ConsequentInBasket && !inBasket) continue;
            }
            ranked.emplace_back(CriterionValue(rule, record, criterion), &rule);
        }
    }
    // A stable sort keeps rules of equal value in the order found, so the same model and basket
    // give the same ranking.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& x, const auto& y) { return GreaterCriterion(x.first, y.first); });
    // Items of the consequents chosen so far. After {1,2} is taken, a rule for {1} is skipped,
    // while one for {2,3} is kept because 3 is new.
    std::set<int> taken;
    for (const auto& [value, rule] : ranked) {
        if (static_cast<int>(rules.size()) >= maxNumResult) break;
        if (!repeatConsequents) {
            bool allTaken = true;
            for (int i = 0; i < rule->consequent->getSize() && allTaken; ++i) {
                allTaken = taken.count(rule->consequent->getItemAt(i)) != 0;
            }
            if (allTaken) continue;
            for (int i = 0; i < rule->consequent->getSize(); ++i) taken.insert(rule->consequent->getItemAt(i));
        }
        rules.emplace_back();
        CreateAssocRuleDescriptor(*rule, criterion, value, rules.back());
    }
    return AkScore::AkStatus();
}

// Finds the stored subsets of the basket from the empty set upwards, one adjacent item at a time:
// for basket {1,2} it tries {1} and {2}, then {1,2}. It needs the links and the empty set made by
// BuildLattice; without the empty set nothing is found.
void Impl::FindSubsets(const ItemSet* basket, double minSupport, std::vector<ISCPair*>& found) const {
    const ItemSet empty;
    ISCPair* root = fTable.get(&empty);
    if (root == nullptr || RecordOf(root)->GetSupport() < minSupport) return;
    found.push_back(root);
    // Compares the sets themselves and not their addresses, so the order of the walk does not
    // depend on memory.
    const auto smaller = [](const ItemSet* a, const ItemSet* b) { return *a < *b; };
    std::set<const ItemSet*, decltype(smaller)> frontier(smaller);
    frontier.insert(root->set);
    while (!frontier.empty()) {
        const ItemSet* l = *frontier.begin();
        const RuleSetDescriptor* record = GetRecord(*l);
        if (record->GetSupport() >= minSupport) {
            for (int x : record->GetAdjacentItems()) {
                if (!basket->hasItem(x)) continue;
                const ItemSet grown(*l, x);
                ISCPair* next = fTable.get(&grown);
                // A set below the minimum is not grown further, so its supersets are reached only
                // through other subsets, if at all.
                if (next == nullptr || RecordOf(next)->GetSupport() < minSupport) continue;
                // {1,2} is reached from {1} and from {2}. While it waits in the frontier the
                // second insert fails, so it is not added to the found sets again.
                if (frontier.insert(next->set).second) found.push_back(next);
            }
        }
        // The front is l only as long as the order of sets puts each grown set after the one it
        // grew from; a change to that order has to keep this.
        frontier.erase(frontier.begin());
    }
}

void Impl::CreateAssocRuleDescriptor(const RuleDescriptor& rule, Names::AssocSortCriteria criterion, double value,
                                     AssocRuleDescriptor& out) const {
    std::vector<std::string> texts;
    // An item id without a name gives an empty text, so the number of texts still equals the
    // number of items.
    for (int i = 0; i < rule.consequent->getSize(); ++i) texts.push_back(ItemName(rule.consequent->getItemAt(i)));
    out.SetConsequent(texts);
    out.SetRuleId(rule.id);
    out.SetSortCriterion(criterion);
    out.SetCriterionValue(value);
}

} // namespace AkVelmoraScore_820
