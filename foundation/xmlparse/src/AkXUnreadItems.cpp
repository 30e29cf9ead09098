/*
 * Walks parts of a parsed PMML document and appends one line of text to problems for each child
 * element or attribute that is not on a given list of names. Two general checks do the comparing;
 * the parameter and dictionary functions choose the elements, the accepted names and the prefix
 * that says where an item was found. The elements are only read, and problems only grows, so
 * several calls can share one vector.
 */
#include "xmlparse/AkXUnreadItems.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMNamedNodeMap.hpp>

namespace AkXML_820 {

using XERCES_CPP_NAMESPACE::DOMElement;

namespace {

std::string NameOf(const DOMElement* e) { return ToUTF8(GetAttribute(e, "name")); }

} // namespace

// Looks at direct children only, and two unread children with the same tag give two messages. A
// null parent means there is nothing to report, so callers can pass the result of a search for an
// optional element.
void NoteUnreadChildren(const DOMElement* parent, std::initializer_list<const char*> tags, const std::string& where,
                        std::vector<std::string>& problems) {
    if (parent == nullptr) return;
    for (const DOMElement* e = GetFirstChildElmt(parent, nullptr); e != nullptr; e = GetNextSiblingElmt(e, nullptr)) {
        // Extension elements are accepted under every parent, so the lists need not name them.
        bool read = TagNameEquals(e, "Extension");
        for (const char* tag : tags) read = read || TagNameEquals(e, tag);
        if (!read) problems.push_back(where + ": a " + ToUTF8(e->getTagName()) + " element is not read there");
    }
}

// Names are compared whole and case-sensitively; the order of the messages is that of the
// attribute map.
void NoteUnreadAttributes(const DOMElement* element, std::initializer_list<const char*> names, const std::string& where,
                          std::vector<std::string>& problems) {
    if (element == nullptr) return;
    const XERCES_CPP_NAMESPACE::DOMNamedNodeMap* attributes = element->getAttributes();
    const XMLSize_t n = attributes == nullptr ? 0 : attributes->getLength();
    for (XMLSize_t i = 0; i < n; ++i) {
        const std::string name = ToUTF8(attributes->item(i)->getNodeName());
        // Namespace declarations are let through: the prefix test covers both "xmlns" and
        // "xmlns:xsi". A name shorter than five characters compares unequal.
        bool read = name.compare(0, 5, "xmlns") == 0;
        for (const char* known : names) read = read || name == known;
        if (!read) problems.push_back(where + ": an attribute " + name + " is not read there");
    }
}

// Descends from the parameter through ListValue to Value, and every level reports under the same
// "parameter ..." prefix.
void NoteUnreadParameterItems(const DOMElement* parameter, const std::string& name, std::vector<std::string>& problems) {
    const std::string where = "parameter " + name;
    NoteUnreadAttributes(parameter, {"name", "value", "type"}, where, problems);
    NoteUnreadChildren(parameter, {"ListValue"}, where, problems);
    for (const DOMElement* list = GetFirstChildElmt(parameter, "ListValue"); list != nullptr;
         list = GetNextSiblingElmt(list, "ListValue")) {
        // With an empty list, any attribute of ListValue other than a namespace declaration is
        // reported.
        NoteUnreadAttributes(list, {}, where, problems);
        NoteUnreadChildren(list, {"Value"}, where, problems);
        for (const DOMElement* value = GetFirstChildElmt(list, "Value"); value != nullptr;
             value = GetNextSiblingElmt(value, "Value"))
            NoteUnreadAttributes(value, {"value"}, where, problems);
    }
}

void NoteUnreadDictionaryItems(const DOMElement* root, std::vector<std::string>& problems) {
    if (root == nullptr) return;
    const DOMElement* dictionary = GetFirstChildElmt(root, "DataDictionary");
    NoteUnreadChildren(dictionary, {"DataField", "Taxonomy"}, "DataDictionary", problems);
    for (const DOMElement* field = GetFirstChildElmt(dictionary, "DataField"); field != nullptr;
         field = GetNextSiblingElmt(field, "DataField")) {
        const std::string where = "DataField " + NameOf(field);
        NoteUnreadChildren(field, {"Value", "Interval"}, where, problems);
        const XMLCh* type = GetAttribute(field, "dataType");
        // Any dataType other than "string" turns on the number test below; without a dataType the
        // values are not tested.
        const bool numeric = type != nullptr && !XStrEqualsUTF8Str(type, "string");
        for (const DOMElement* value = GetFirstChildElmt(field, "Value"); value != nullptr;
             value = GetNextSiblingElmt(value, "Value")) {
            NoteUnreadAttributes(value, {"value", "displayValue", "property"}, where, problems);
            // Without the attribute there is no text to test as a number, so the element gets this
            // message and not a second one.
            if (GetAttribute(value, "value") == nullptr) {
                problems.push_back(where + ": a Value element without a value attribute");
                continue;
            }
            if (!numeric) continue;
            double number = 0.0;
            // Only a status above zero counts as a failed read; the number itself is not used.
            if (GetDoubleAttribute(value, "value", number) > 0)
                problems.push_back(where + ": the value " + ToUTF8(GetAttribute(value, "value")) +
                                   " does not read as a number");
        }
    }
    NoteUnreadChildren(GetFirstChildElmt(root, "TransformationDictionary"), {"DerivedField", "DefineFunction"},
                       "TransformationDictionary", problems);
}

} // namespace AkXML_820
