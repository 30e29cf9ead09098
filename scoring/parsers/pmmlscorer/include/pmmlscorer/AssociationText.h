#ifndef PMMLSCORER_ASSOCIATIONTEXT_H
#define PMMLSCORER_ASSOCIATIONTEXT_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {
class TransformationDictionary;
}

namespace AkScoring_820 {

/// The option texts an association rule model reads from its case record: the sort criterion
/// ("rulesupport" 1, "lift" 2, "support" 3, "deployability" 4, anything else 0) and the
/// consequent check ("isInsideBasket" 1, "notCheckBasket" 2, anything else 0).
std::string SortCriterionText(const std::string& setting);
std::string CheckBasketText(const std::string& setting);

/// The rewriting of a rule's consequent items for display: the original interval of a binned
/// derived field, the value alone, and the name table with its translated predicates, in this
/// order. The dictionaries and tables are not owned and may be null.
struct AssociationDisplay {
    bool onlyOutputValue = false;
    bool outputOrigInterval = false;
    const AkVelmoraScore_820::TransformationDictionary* componentDict = nullptr;
    const std::map<std::string, std::pair<std::string, std::string>>* nameTable = nullptr;
    const std::map<std::string, std::string>* resources = nullptr;

    /// The display text of one consequent item.
    std::string Text(const std::string& item) const;
    /// The display texts of the items joined by " & ".
    std::string Join(const std::vector<std::string>& items) const;

private:
    bool IsDerived(const std::string& name) const;
};

} // namespace AkScoring_820

#endif
