// The association rule model: items, item sets, rules and the lattice that links them.
#include "assoceval/AssociationRuleModel.h"

#include "pmmlcore/NumericValue.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <unordered_map>

namespace AkVelmoraScore_820 {

using ASSOC_NAMESPACE_800::HashIterator;
using ASSOC_NAMESPACE_800::ISCPair;
using ASSOC_NAMESPACE_800::ItemSet;

namespace {

// The support of the empty item set when the document does not list it: every transaction
// holds it.
constexpr double kEmptySetSupport = 1.0;

// The cast is valid because each record put in the table, by AddItemSet and by BuildLattice, is a
// RuleSetDescriptor. A record of another type must not be put there.
RuleSetDescriptor* RecordOf(const ISCPair* pair) { return static_cast<RuleSetDescriptor*>(pair->counter); }

} // namespace

// Leverage and affinity are not written, although each rule carries them.
void RuleDescriptor::Display(std::ostream& out) const {
    out << "Rule Id = " << id << ", support = " << support << ", confidence = " << confidence
        << ", lift = " << lift << ", deployability = " << deployability << '\n';
    if (consequent != nullptr) {
        out << "Consequent: ";
        consequent->Display(out);
    } else {
        out << "Consequent is null." << '\n';
    }
}

// The binary search needs the list ascending, and inserting at the position found keeps it so with
// each item once. Returns false when the item was already there.
bool RuleSetDescriptor::AddAdjacentItem(int item) {
    const auto at = std::lower_bound(fvAdjacent.begin(), fvAdjacent.end(), item);
    if (at != fvAdjacent.end() && *at == item) return false;
    fvAdjacent.insert(at, item);
    return true;
}

void RuleSetDescriptor::Display(std::ostream& out) const {
    out << "Begin display of RuleSetDescriptor." << '\n';
    out << "Support = " << fSupport << ", number of rules = " << fvRules.size() << '\n';
    if (!fvAdjacent.empty()) {
        out << "Adjacent list: ";
        for (int item : fvAdjacent) out << item << "  ";
        out << '\n';
    }
    for (const RuleDescriptor& rule : fvRules) rule.Display(out);
    out << "End display of RuleSetDescriptor." << '\n' << '\n';
}

// The form without a stream writes to the output stream that AkDisplay hands out.
void RuleSetDescriptor::display() const { Display(*AkDisplay_820::GetOutStream()); }

// --- the outer model forwards to the implementation ------------------------------------------

AssociationRuleModel::AssociationRuleModel() : fpImpl(std::make_unique<AssociationRuleModelImpl>()) {}

AssociationRuleModel::~AssociationRuleModel() = default;

AkScore::AkStatus AssociationRuleModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool) {
    return fpImpl->GetScore(record, result);
}

void AssociationRuleModel::Display(std::ostream& out) const {
    out << "\nBegin display of AssociationRuleModel." << '\n';
    fpImpl->Display(out);
    out << "End display of AssociationRuleModel." << '\n';
}

bool AssociationRuleModel::AddItem(int id, const std::string& text) { return fpImpl->AddItem(id, text); }
bool AssociationRuleModel::AddItemSet(int id, const std::vector<int>& itemIds, double support) {
    return fpImpl->AddItemSet(id, itemIds, support);
}
bool AssociationRuleModel::AddRule(int id, int antecedentId, int consequentId, double support, double confidence,
                                   double lift, double leverage, double affinity) {
    return fpImpl->AddRule(id, antecedentId, consequentId, support, confidence, lift, leverage, affinity);
}
bool AssociationRuleModel::BuildLattice() { return fpImpl->BuildLattice(); }
void AssociationRuleModel::AddVarValAndItem(const std::string& field, const std::string& value,
                                            const std::string& itemText) {
    fpImpl->AddVarValAndItem(field, value, itemText);
}
std::string AssociationRuleModel::GetItem(const std::string& field, const std::string& value) const {
    return fpImpl->GetItem(field, value);
}
const std::map<std::string, int>& AssociationRuleModel::GetItemMap() const { return fpImpl->GetItemMap(); }
std::vector<std::vector<std::string>> AssociationRuleModel::GetAllConsItems() const {
    return fpImpl->GetAllConsItems();
}

// --- the implementation ------------------------------------------------------------------------

using Impl = AssociationRuleModel::AssociationRuleModelImpl;

Impl::AssociationRuleModelImpl(int tableBuckets) : fTable(tableBuckets) {}

// Deletes only the sets that the table refused but the id map still points to. Sets the table took
// must not be deleted here.
Impl::~AssociationRuleModelImpl() {
    for (ItemSet* s : fvDuplicateSets) delete s;
}

// The first entry wins in both maps. Two ids with the same text both lead to that text, but the
// text leads back only to the first id, which is the one a basket is encoded with.
bool Impl::AddItem(int id, const std::string& text) {
    fItemIndex.emplace(text, id);
    fItemNames.emplace(id, text);
    return true;
}

// The order of calls matters: item sets have to be added before the rules that name them, and
// BuildLattice has to follow the last item set.
bool Impl::AddItemSet(int id, const std::vector<int>& itemIds, double support) {
    // Sets keep their items ascending: a document that lists them otherwise is sorted, and an
    // item listed twice is taken once.
    std::vector<int> items(itemIds);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    auto* set = new ItemSet(items.data(), static_cast<int>(items.size()));
    auto* record = new RuleSetDescriptor(support);
    bool owned = false;
    // A set with the same items as an earlier one is refused, so the support of the first one
    // stands and the new record is dropped.
    if (fTable.put(set, record)) {
        owned = true;
    } else {
        delete record;
    }
    // An equal set under a new id stays alive for the id map and is noted for the destructor. When
    // both the items and the id are repeated nothing points to the set, so it is deleted at once.
    // A new set under a used id stays in the table but cannot be reached by id.
    if (fItemSetsById.emplace(id, set).second) {
        if (!owned) fvDuplicateSets.push_back(set);
    } else if (!owned) {
        delete set;
    }
    return true;
}

// Finds the record by the items of the set, so the set passed in need not be the object stored in
// the table. Null when the table has no such set.
const RuleSetDescriptor* Impl::GetRecord(const ItemSet& s) const {
    const ISCPair* pair = fTable.get(&s);
    return pair != nullptr ? RecordOf(pair) : nullptr;
}

// Completes the measures of a rule and files it under its antecedent. Returns false, with nothing
// changed, when either id names no item set added before.
bool Impl::AddRule(int id, int antecedentId, int consequentId, double support, double confidence, double lift,
                   double leverage, double affinity) {
    const auto ante = fItemSetsById.find(antecedentId);
    const auto cons = fItemSetsById.find(consequentId);
    if (ante == fItemSetsById.end() || cons == fItemSetsById.end()) return false;
    // The lookup goes through the table and not straight through the id map: two ids with equal
    // items then share one record, and their rules end up together.
    ISCPair* antePair = fTable.get(ante->second);
    ISCPair* consPair = fTable.get(cons->second);
    // The texts of a consequent are collected once for each item set id, at the first rule that
    // uses it. An item id without a name yields an empty text and also enters the name map.
    if (fConsIds.emplace(consequentId, consequentId).second) {
        std::vector<std::string> texts;
        for (int i = 0; i < consPair->set->getSize(); ++i) texts.push_back(fItemNames[consPair->set->getItemAt(i)]);
        fvConsTexts.push_back(std::move(texts));
    }
    const double a = RecordOf(antePair)->GetSupport();
    const double c = RecordOf(consPair)->GetSupport();
    // A measure computed from a set support the document does not give is missing.
    const bool aKnown = a != AssociationRuleModel::kSupportNotGiven;
    const bool cKnown = c != AssociationRuleModel::kSupportNotGiven;
    const double missing = NumericValue::GetSysmisValue();
    RuleDescriptor rule;
    rule.id = id;
    rule.consequent = consPair->set;
    rule.support = support;
    rule.confidence = confidence;
    // A measure of -1 counts as not given and is computed. With antecedent support 0.4, consequent
    // support 0.5, rule support 0.3 and confidence 0.75, lift is 0.75 / 0.5 = 1.5 and leverage is
    // 0.3 - 0.5 * 0.4 = 0.1.
    rule.lift = lift == -1.0 ? (cKnown ? confidence / c : missing) : lift;
    rule.leverage = leverage == -1.0 ? (aKnown && cKnown ? support - c * a : missing) : leverage;
    rule.affinity = affinity;
    if (affinity == -1.0) {
        // The denominator is the share of transactions that hold either side: with the same
        // numbers 0.5 + 0.4 - 0.3 = 0.6, which gives an affinity of 0.3 / 0.6 = 0.5. When it is 0
        // no division takes place and the value stays -1.
        const double d = c + a - support;
        if (!aKnown || !cKnown) {
            rule.affinity = missing;
        } else if (d != 0.0) {
            rule.affinity = support / d;
        }
    }
    // The share of transactions with the antecedent but without the whole rule, here 0.4 - 0.3 =
    // 0.1.
    rule.deployability = aKnown ? a - support : missing;
    // Basket scoring finds antecedents first and reads the rules from their records, so a rule
    // must hang on its antecedent and not on its consequent.
    RecordOf(antePair)->AddRule(rule);
    // These items let ScoreBasket drop basket items that occur in no antecedent before it walks
    // the lattice.
    for (int i = 0; i < antePair->set->getSize(); ++i) fAntecedentItems.insert(antePair->set->getItemAt(i));
    return true;
}

// Adds every missing subset of the sets in the table, down to the empty set, and gives each set
// the items that extend it to a stored set one item larger. From {1,2} it makes {2} with adjacent
// 1, {1} with adjacent 2, and the empty set with adjacent 1 and 2. FindSubsets relies on these
// links. An empty table stays empty and gets no empty set.
bool Impl::BuildLattice() {
    struct Pending {
        ItemSet* set;
        RuleSetDescriptor* record;
    };
    // Subsets still to be placed wait on this stack, so the depth of the work does not depend on
    // recursion.
    std::vector<Pending> stack;
    // Expanding (S, R): every subset one item smaller learns the item as adjacent, at once when
    // it is in the table, else through a pending record that carries it.
    auto expand = [&](const ItemSet& s, const RuleSetDescriptor& r) {
        for (int i = 0; i < s.getSize(); ++i) {
            // omit hands over a new set: it is deleted when the table has an equal one, else it
            // goes on the stack with its record.
            ItemSet* t = s.omit(i);
            if (ISCPair* found = fTable.get(t)) {
                RecordOf(found)->AddAdjacentItem(s.getItemAt(i));
                delete t;
            } else {
                // The support copied here is only provisional. The last pass replaces it, since a
                // set made here is not listed.
                auto* e = new RuleSetDescriptor(r.GetSupport());
                e->AddAdjacentItem(s.getItemAt(i));
                stack.push_back({t, e});
            }
        }
    };
    std::unordered_map<const ItemSet*, bool> listed;
    // The copied pairs share their set and record pointers with the table, so what expand adds
    // through them or through a lookup reaches the same records.
    std::vector<ISCPair> documentSets;
    for (HashIterator it = fTable.begin(); it != fTable.end(); ++it) {
        documentSets.push_back(*it);
        // A set listed without support is completed as an unlisted one.
        if (RecordOf(&*it)->GetSupport() != AssociationRuleModel::kSupportNotGiven) listed[(*it).set] = true;
    }
    for (const ISCPair& pair : documentSets) expand(*pair.set, *RecordOf(&pair));
    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        // The same subset can wait more than once: {1,2} and {1,3} both push {1} before it is in
        // the table. The first one popped enters the table, and a later one only adds its item. A
        // pending record carries exactly one adjacent item, so front() is enough.
        if (ISCPair* found = fTable.get(top.set)) {
            // Its subsets were reached when it entered the table.
            RecordOf(found)->AddAdjacentItem(top.record->GetAdjacentItems().front());
            delete top.set;
            delete top.record;
        } else {
            // The table takes the pending set with the item it already carries, and expand goes on
            // to its smaller subsets. The chain ends at the empty set, which has none.
            fTable.put(top.set, top.record);
            expand(*top.set, *top.record);
        }
    }

    // The support of a subset the document does not list: the largest support of the listed
    // sets that contain it (1 for the empty set), whatever order the table was walked in. The
    // sets are taken largest first, each handing the largest listed support at or above it
    // down to its subsets one item smaller.
    std::vector<ISCPair*> all;
    // No set is added to the table from here on; this pass only changes supports.
    for (HashIterator it = fTable.begin(); it != fTable.end(); ++it) all.push_back(&*it);
    // When a set is reached, all larger sets have already handed their values down, so its entry
    // in "above" is final.
    std::stable_sort(all.begin(), all.end(),
                     [](const ISCPair* x, const ISCPair* y) { return x->set->getSize() > y->set->getSize(); });
    std::unordered_map<const ItemSet*, double> above;
    for (ISCPair* pair : all) {
        RuleSetDescriptor* record = RecordOf(pair);
        const bool isListed = listed.count(pair->set) != 0;
        const auto own = above.find(pair->set);
        // If {1,2} is listed with 0.3 and {1,3} with 0.5, the unlisted {1} gets 0.5, {2} gets 0.3
        // and the empty set 1. A set with no listed set at or above it gets 0.
        double best = own != above.end() ? own->second : 0.0;
        if (isListed) {
            // A listed set keeps its own support and only hands the larger value down.
            best = std::max(best, record->GetSupport());
        } else {
            record->SetSupport(pair->set->getSize() == 0 ? kEmptySetSupport : best);
        }
        for (int i = 0; i < pair->set->getSize(); ++i) {
            ItemSet* t = pair->set->omit(i);
            // The lookup finds an entry because the loop above put every subset in the table.
            const ISCPair* sub = fTable.get(t);
            delete t;
            // A new entry starts at 0, the least value, so the first one handed down replaces it
            // or equals it.
            double& value = above[sub->set];
            value = std::max(value, best);
        }
    }
    return true;
}

// The first item given for a field and value stands; a later one for the same pair is ignored.
void Impl::AddVarValAndItem(const std::string& field, const std::string& value, const std::string& itemText) {
    fFieldValueItems.emplace(std::make_pair(field, value), itemText);
}

std::string Impl::GetItem(const std::string& field, const std::string& value) const {
    const auto found = fFieldValueItems.find(std::make_pair(field, value));
    return found != fFieldValueItems.end() ? found->second : std::string();
}

// Uses find so that an unknown id gives an empty text without entering the map.
std::string Impl::ItemName(int id) const {
    const auto found = fItemNames.find(id);
    return found != fItemNames.end() ? found->second : std::string();
}

void Impl::Display(std::ostream& out) const {
    out << "Hashtable contains " << fTable.size() << " itemsets." << '\n';
    fTable.Display(out);
    out << "Maps for items contain " << fItemIndex.size() << " and " << fItemNames.size() << " items." << '\n';
    out << "Map from strings to int:" << '\n';
    for (const auto& [text, id] : fItemIndex) out << '\t' << text << '\t' << id << '\n';
    out << "Map from int to strings:" << '\n';
    for (const auto& [id, text] : fItemNames) out << '\t' << id << '\t' << text << '\n';
    // This count can differ from that of the table: equal sets may have several ids, and the
    // subsets added by BuildLattice have none.
    out << "Map for itemsets has " << fItemSetsById.size() << " elements" << '\n';
    for (const auto& [id, set] : fItemSetsById) {
        out << '\t' << id << '\t';
        set->Display(out);
    }
    out << "Set for antecedent items has " << fAntecedentItems.size() << " elements." << '\n';
    for (int item : fAntecedentItems) out << item << '\t';
    out << '\n';
}

} // namespace AkVelmoraScore_820
