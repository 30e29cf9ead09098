#ifndef SEQBASE_SRC_SEQDOCUMENTPARTS_H
#define SEQBASE_SRC_SEQDOCUMENTPARTS_H

// Element builders shared by the lattice document and the PMML SequenceModel document.

#include "seqbase/CollectItems.h"
#include "statbase/xml/XMLElement.h"

#include <string>

namespace SEQUENCE_NAMESPACE_800 {
namespace SeqDocumentParts {

// A new element appended to the parent.
AkXML_820::XMLElement* AddChild(AkXML_820::XMLElement* parent, const std::string& name);

// "Header" with the copyright and the description, holding "Application" with the sequence
// component's name and version.
void AddHeader(AkXML_820::XMLElement* root, const std::string& description);

// One "Item" per collected item, then one "Itemset" per collected item set with its "ItemRef"
// children.
void AddItemsAndItemsets(AkXML_820::XMLElement* parent, const CollectItems& collected);

} // namespace SeqDocumentParts
} // namespace SEQUENCE_NAMESPACE_800

#endif
