// The distinct items and item sets that the document writers number.
#include "assocbase/ExtractUniqItems.h"

#include <set>

namespace ASSOC_NAMESPACE_800 {

// Gathers the distinct item ids of a rule list or hash table into one ascending set, with a count.
// The rule form also numbers each distinct antecedent and consequent from 1, in map order, and
// indexOfUniqItemset reads those numbers back.
ExtractUniqItems::ExtractUniqItems(std::vector<AssociationRule>& rules) {
    std::set<int> items;
    for (const AssociationRule& rule : rules) {
        for (const ItemSet* side : {&rule.getAntecedent(), &rule.getConsequent()}) {
            for (int i = 0; i < side->getSize(); ++i) items.insert(side->getItemAt(i));
            fUniqItemsets.emplace(*side, 0);
        }
    }
    const std::vector<int> sorted(items.begin(), items.end());
    fUniqItems = ItemSet(sorted.data(), static_cast<int>(sorted.size()));
    int id = 0;
    for (auto& entry : fUniqItemsets) entry.second = ++id;
    fNUniqItems = fUniqItems.getSize();
    fNUniqItemsets = static_cast<int>(fUniqItemsets.size());
}

// Only the first item of a non-empty set is taken, so {2, 5} adds just 2; no item sets are
// numbered here.
ExtractUniqItems::ExtractUniqItems(HashtablePair& table) {
    std::multiset<int> items;
    for (HashIterator it = table.begin(); it != table.end(); ++it)
        if ((*it).set->getSize() > 0) items.insert((*it).set->getItemAt(0));
    const std::vector<int> sorted(items.begin(), items.end());
    fUniqItems = ItemSet(sorted.data(), static_cast<int>(sorted.size()));
    fNUniqItems = fUniqItems.getSize();
}

// Returns -1 for an unknown set; 0 is not used because numbering starts at 1.
int ExtractUniqItems::indexOfUniqItemset(const ItemSet& set) const {
    const auto found = fUniqItemsets.find(set);
    return found != fUniqItemsets.end() ? found->second : -1;
}

} // namespace ASSOC_NAMESPACE_800
