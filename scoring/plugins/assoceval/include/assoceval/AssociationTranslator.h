#ifndef ASSOCEVAL_ASSOCIATIONTRANSLATOR_H
#define ASSOCEVAL_ASSOCIATIONTRANSLATOR_H

#include "assoceval/AssociationRuleModel.h"

#include "pmmlcore/PMMLTranslator.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// Reads a PMML AssociationModel document into an AssociationRuleModel: the "Same Encoding"
/// groups of the build task, the items, the item sets and the rules, then completes the
/// lattice. A refused document throws VlmException with one numbered message and no model is
/// returned:
/// - 260281 ("isScorable", "PMML") for an "isScorable" of false in any letter case;
/// - 260114 naming an element the document lacks (the model element, or fewer "Item",
///   "Itemset", "AssociationRule" or item reference elements than announced);
/// - 260153 (text, attribute, element) for a negative count and for an item set "support"
///   that is not a number;
/// - 260151 for any other number that does not parse;
/// - 260304 for an association lattice document, which this plug-in does not score yet.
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
    void ParseSameEncoding(DOMElement* root);
    void AddItemsBasedSameEncoding(const std::string& itemText);
    void ParseItems(DOMElement* first, int count);
    void ParseItemSets(DOMElement* first, int count);
    void ParseRules(DOMElement* first, int count);
    // The attribute's text in the output encoding; empty when absent.
    std::string Text(const DOMElement* element, const char* name);
    // A count attribute of the element: an integer (260151), not negative (260153).
    int Count(const DOMElement* element, const char* name, const char* elementName);
    // A measure of a rule: -1 (not given) when the attribute is empty or absent.
    double Measure(const DOMElement* rule, const char* name);

    std::vector<std::vector<std::string>> fvSameEncoding;
    AssociationRuleModel* fpModel = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
