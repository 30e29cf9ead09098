#ifndef SEQEVAL_SEQUENTIALTRANSLATOR_H
#define SEQEVAL_SEQUENTIALTRANSLATOR_H

#include "pmmlcore/BaseTranslator.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// Reads a sequence lattice document (root "SequentialAssociationLattice") into a
/// SequentialAssocModel: the items with their codes (a non-empty "mappedValue" labels a
/// variable of type 0 named by the code), the item sets, then every level's sequences with
/// their counts and adjacent items. Children are taken by position. A refused document throws
/// VlmException with one numbered message and no model is returned (nothing read is kept):
/// - 260151 for an integer attribute that does not parse;
/// - 260114 for a missing "SeqInputStats", "Item", "Itemset", "LatticeLevel", sequence,
///   reference or adjacent list;
/// - 260153 (text, attribute, element) for a negative count, a maxSequenceSize outside 0..31,
///   an id outside 1..n, a reference to an item or item set not read, a "level" that is not its
///   position, a position outside 0..2s + 1 (s the sequence's item sets), a sequence whose item
///   count is not its level, and a repeated sequence.
class SequentialTranslator : public BaseTranslator {
public:
    SequentialTranslator() = default;
    ~SequentialTranslator() override = default;

    /// A new SequentialAssocModel owned by the caller.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using BaseTranslator::ParseFromTree;

private:
    // The attribute's text in the output encoding; empty when absent.
    std::string Text(const DOMElement* element, const char* name);
    // A count attribute: an integer (260151), not negative (260153).
    int Count(const DOMElement* element, const char* name, const char* elementName);
    // An id or reference attribute within 1..n whose target was read (260153).
    int Index(const DOMElement* element, const char* name, const char* elementName, const std::vector<bool>& read);
};

} // namespace AkVelmoraScore_820

#endif
