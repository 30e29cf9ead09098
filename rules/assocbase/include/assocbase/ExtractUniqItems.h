#ifndef ASSOCBASE_EXTRACTUNIQITEMS_H
#define ASSOCBASE_EXTRACTUNIQITEMS_H

#include "assocbase/AssociationRule.h"
#include "assocbase/HashtablePair.h"
#include "assocbase/ItemSet.h"

#include <map>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// The distinct items (ascending) and, from rules, the distinct item sets with their ids
/// (1, 2, ... in the item-set order: fewer items first, then lexicographic), which the
/// document writers refer to. Item ids are 1-based positions in the items.
class ExtractUniqItems {
public:
    ExtractUniqItems() = default;
    /// The items of every antecedent and consequent, and both sets of every rule.
    explicit ExtractUniqItems(std::vector<AssociationRule>& rules);
    /// The item of every one-item set of the table (an empty set is passed over).
    explicit ExtractUniqItems(HashtablePair& table);

    int getNUniqItems() const { return fNUniqItems; }
    int getNUniqItemsets() const { return fNUniqItemsets; }
    const ItemSet& getUniqItems() const { return fUniqItems; }
    const std::map<ItemSet, int>& getUniqItemsets() const { return fUniqItemsets; }
    /// The 0-based position of the item among the items, -1 when not collected.
    int indexOfUniqItem(int item) const { return fUniqItems.getItemIndex(item); }
    /// The set's id, -1 when not collected.
    int indexOfUniqItemset(const ItemSet& set) const;

private:
    int fNUniqItems = 0;
    int fNUniqItemsets = 0;
    ItemSet fUniqItems;
    std::map<ItemSet, int> fUniqItemsets;
};

} // namespace ASSOC_NAMESPACE_800

#endif
