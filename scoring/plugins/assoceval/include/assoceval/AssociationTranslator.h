#ifndef ASSOCEVAL_ASSOCIATIONTRANSLATOR_H
#define ASSOCEVAL_ASSOCIATIONTRANSLATOR_H

#include "assoceval/AssociationRuleModel.h"

#include "pmmlcore/PMMLTranslator.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// Reads a PMML AssociationModel document into an AssociationRuleModel (the "Same Encoding"
/// groups of the build task, the items, the item sets and the rules, then the completed
/// lattice), and an association lattice document (root "AssocLattice") into an
/// AssociationModel (the items with their codes and mapped values, then every level's sets
/// with their counts and adjacent items). A refused document throws VlmException with one
/// numbered message and no model is returned (nothing read is kept):
/// - 260281 ("isScorable", "PMML") for an "isScorable" of false in any letter case;
/// - 260114 naming an element the document lacks (the model element, or fewer "Item",
///   "Itemset", "AssociationRule" or item reference elements than announced; more than
///   announced are all read);
/// - 260153 (text, attribute, element) for a negative count and for an item set "support"
///   that is not a number;
/// - 260151 for any other number that does not parse;
/// - lattice form: 260114 for a missing "Header", "AssocInputStats", "Item", "LatticeLevel",
///   item set, item reference or adjacent list; 260153 (text, attribute, element) for a
///   negative count, a lengthLimit outside 0..numberOfItems, an item id outside
///   0..numberOfItems, a "level" that is not its position, a reference that names no item read,
///   a set whose distinct items are not as many as its level, a repeated set, and an adjacent
///   item that extends the set to no stored set one level up.
class AssociationTranslator : public PMMLTranslator {
public:
    AssociationTranslator() : PMMLTranslator("") {}
    ~AssociationTranslator() override = default;

    /// A new AssociationRuleModel owned by the caller.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    /// The same-encoding groups read so far.
    const std::vector<std::vector<std::string>>& GetSameEncodingGroups() const { return fvSameEncoding; }

private:
    // The lattice form: the model of the levels read after the root.
    ScoreModel* ParseLattice(DOMDocument* document);
    void ParseSameEncoding(DOMElement* root);
    void AddItemsBasedSameEncoding(const std::string& itemText);
    // An item set as read, its items ascending and each once; support kSupportNotGiven when the
    // document gives none.
    struct PendingItemSet {
        int id;
        std::vector<int> items;
        double support;
    };
    // Each reads the announced count of elements from first on (260114 when fewer follow) and
    // every further one of the same name after them.
    void ParseItems(DOMElement* first, int count);
    // The item sets, handed to the model once the sets without a support have it from the
    // rules (firstRule and the rules after it) where one says it.
    void ParseItemSets(DOMElement* first, int count, DOMElement* firstRule);
    // A set without support: the rule's support over its confidence for the antecedent of a
    // rule, the rule's support for the antecedent and consequent together; still not given
    // when no rule says it.
    void FindMissingSupports(std::vector<PendingItemSet>& sets, DOMElement* firstRule);
    void ParseRules(DOMElement* first, int count);
    // The attribute's text in the output encoding; empty when absent.
    std::string Text(const DOMElement* element, const char* name);
    // A count attribute of the element: an integer (260151), not negative (260153).
    int Count(const DOMElement* element, const char* name, const char* elementName);
    // A measure of a rule: -1 (not given) when the attribute is empty or absent.
    double Measure(const DOMElement* rule, const char* name);

    // The item code of an item reference of the lattice form (260153 when it names no item).
    int CodeOf(const DOMElement* reference, const char* elementName);

    std::vector<std::vector<std::string>> fvSameEncoding;
    // Lattice form: the item code of each item id 0..numberOfItems, and whether it was read.
    std::vector<int> fvCodeOf;
    std::vector<bool> fvItemRead;
    AssociationRuleModel* fpModel = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
