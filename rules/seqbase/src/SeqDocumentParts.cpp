/*
 * Builds the XML elements for the document header and for the collected items and item sets. Each
 * element is appended to its parent through AddChild as soon as it is created, and its attributes
 * and children are added afterwards. Item sets refer to items by index, so the item elements that
 * give these indexes are written first.
 */
#include "SeqDocumentParts.h"

#include "seqbase/SeqXMLTags.h"
#include "statbase/pmml/AkPMMLTags.h"

namespace SEQUENCE_NAMESPACE_800 {
namespace SeqDocumentParts {

using AkXML_820::XMLElement;
namespace Tag = SeqXMLTags;
namespace Pmml = AkPMMLTags;

// Returns the new child so that callers can go on filling it or chain a call to it.
XMLElement* AddChild(XMLElement* parent, const std::string& name) {
    XMLElement* child = XMLElement::Create(name);
    parent->AddElement(child);
    return child;
}

void AddHeader(XMLElement* root, const std::string& description) {
    XMLElement* header = AddChild(root, Pmml::XML_ELE_HEADER);
    header->AddAttribute(Pmml::XML_ATT_HEADRIGHT, Pmml::XML_VAL_HEADRIGHT);
    header->AddAttribute(Pmml::XML_ATT_DESCRIPTION, description);
    XMLElement* application = AddChild(header, Pmml::XML_ELE_APPLICATION);
    application->AddAttribute(Pmml::XML_ATT_NAME, Tag::XML_VAL_APPLICATION_NAME);
    application->AddAttribute(Tag::XML_ATT_ROOTVERSION, Tag::XML_VAL_APPLICATION_VERSION);
}

void AddItemsAndItemsets(XMLElement* parent, const CollectItems& collected) {
    // Each entry maps an item to its index: the index becomes the ID and the item itself the
    // value.
    for (const auto& item : collected.GetUniqItems()) {
        XMLElement* element = AddChild(parent, Tag::XML_ELE_ITEM);
        element->AddAttribute(Tag::XML_ATT_ITEMID, static_cast<double>(item.second));
        element->AddAttribute(Tag::XML_ATT_ITEMVALUE, static_cast<double>(item.first));
    }
    for (const auto& set : collected.GetUniqItemsets()) {
        XMLElement* element = AddChild(parent, Tag::XML_ELE_ITEMSET);
        element->AddAttribute(Tag::XML_ATT_ID, static_cast<double>(set.second));
        element->AddAttribute(Tag::XML_ATT_SETNITEMS, static_cast<double>(set.first.Size()));
        // The order of the references follows the order of the items in the set, and an empty set
        // gets none.
        for (const int* it = set.first.Begin(); it != set.first.End(); ++it)
            AddChild(element, Tag::XML_ELE_ITEMREF)
                ->AddAttribute(Tag::XML_ATT_ITEMREF, static_cast<double>(collected.IndexOfUniqItem(*it)));
    }
}

} // namespace SeqDocumentParts
} // namespace SEQUENCE_NAMESPACE_800
