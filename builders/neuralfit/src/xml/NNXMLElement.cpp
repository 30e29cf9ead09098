/*
 * Searches an XMLElement tree for a named element and returns that element's children or
 * attributes, and can also copy attributes out or detach children. Member pointers formed in two
 * helper classes give access to the protected fields. The searches share one template, Search,
 * which asks a visitor for the name of each element it reaches and lets a small callback choose
 * the list to return. The returned lists hold pointers to the tree's own nodes, so they are usable
 * just as long as those nodes live.
 */
#include "neuralfit/xml/NNXMLElement.h"

namespace AkNeural_820 {

namespace {

// The element's name, attributes and children are protected members of XMLElement; a class
// derived from it may name them, and the member pointers it takes read them on any element.
struct ElementParts : AkXML_820::XMLElement {
    using XMLElement::XMLElement;
    // Although it is named through ElementParts, fName belongs to XMLElement, so the pointer has a
    // base class type and works on elements that are not ElementParts. Writing &XMLElement::fName
    // instead would fail the protected access check.
    static constexpr std::string XMLElement::*kName = &ElementParts::fName;
    static constexpr std::vector<AkXML_820::XMLAttribute*> XMLElement::*kAttributes = &ElementParts::fvAttributes;
    static constexpr std::vector<AkXML_820::XMLInterface*> XMLElement::*kChildren = &ElementParts::fvChildren;
};

// The same for an attribute's name and value.
struct AttributeParts : AkXML_820::XMLAttribute {
    using XMLAttribute::XMLAttribute;
    static constexpr std::string XMLAttribute::*kName = &AttributeParts::fName;
    static constexpr std::string XMLAttribute::*kValue = &AttributeParts::fValue;
};

// Walks depth first, parent before children, and does not look inside a matching element. A match
// with an empty list cannot be told from no match, so the walk goes on to the next sibling: if the
// first b has no children and the second holds c, a search for the children of b returns c.
template <typename List, typename Pick>
List Search(const AkXML_820::XMLElement* element, IXMLElementVisitor* visitor, const std::string& name, Pick pick) {
    if (element == nullptr) return List();
    if (visitor->Visit(element) == name) return pick(*element);
    for (AkXML_820::XMLInterface* child : element->*ElementParts::kChildren) {
        // Children that are not elements, and null entries, come out of the cast as null and are
        // skipped.
        const auto* childElement = dynamic_cast<const AkXML_820::XMLElement*>(child);
        if (childElement == nullptr) continue;
        List found = Search<List>(childElement, visitor, name, pick);
        if (!found.empty()) return found;
    }
    return List();
}

} // namespace

std::string NNXMLVisitor::Visit(const AkXML_820::XMLElement* element) {
    return element != nullptr ? NNXMLElement::NameOf(*element) : std::string();
}

// The reference points into the element, so copy the name if it has to outlive it.
const std::string& NNXMLElement::NameOf(const AkXML_820::XMLElement& element) { return element.*ElementParts::kName; }

std::vector<AkXML_820::XMLInterface*> NNXMLElement::FindSubXMLs(const AkXML_820::XMLElement* root,
                                                                IXMLElementVisitor* visitor, const std::string& name) {
    using List = std::vector<AkXML_820::XMLInterface*>;
    // Search uses the visitor unchecked, so a null one has to be stopped here. A null root is
    // handled inside Search.
    if (visitor == nullptr || name.empty()) return List();
    return Search<List>(root, visitor, name,
                        [](const AkXML_820::XMLElement& e) { return e.*ElementParts::kChildren; });
}

std::vector<AkXML_820::XMLAttribute*> NNXMLElement::FindXMLAttributes(const AkXML_820::XMLElement* root,
                                                                      IXMLElementVisitor* visitor,
                                                                      const std::string& name) {
    using List = std::vector<AkXML_820::XMLAttribute*>;
    if (visitor == nullptr || name.empty()) return List();
    return Search<List>(root, visitor, name,
                        [](const AkXML_820::XMLElement& e) { return e.*ElementParts::kAttributes; });
}

// The search starts at this element itself, so its own name can match before any descendant's.
std::vector<AkXML_820::XMLInterface*> NNXMLElement::GetSubXMLs(IXMLElementVisitor* visitor,
                                                               const std::string& name) const {
    return FindSubXMLs(this, visitor, name);
}

std::vector<AkXML_820::XMLAttribute*> NNXMLElement::GetXMLAttributes(IXMLElementVisitor* visitor,
                                                                     const std::string& name) const {
    return FindXMLAttributes(this, visitor, name);
}

// Copies the names and values in their stored order, so the result does not depend on the
// element's lifetime. Null entries are left out.
std::vector<std::pair<std::string, std::string>> NNXMLElement::AttributesOf(const AkXML_820::XMLElement& element) {
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const AkXML_820::XMLAttribute* a : element.*ElementParts::kAttributes)
        if (a != nullptr) attributes.emplace_back(a->*AttributeParts::kName, a->*AttributeParts::kValue);
    return attributes;
}

// Detaches the direct children with the given name; deeper descendants are not searched. Both
// groups keep their order: from a, b, a, taking a returns the two a elements and leaves b. The
// parent no longer refers to the taken elements, so the caller has to keep hold of them.
std::vector<AkXML_820::XMLElement*> NNXMLElement::TakeChildren(AkXML_820::XMLElement& parent, const std::string& name) {
    std::vector<AkXML_820::XMLElement*> taken;
    std::vector<AkXML_820::XMLInterface*>& children = parent.*ElementParts::kChildren;
    std::vector<AkXML_820::XMLInterface*> kept;
    for (AkXML_820::XMLInterface* child : children) {
        auto* element = dynamic_cast<AkXML_820::XMLElement*>(child);
        if (element != nullptr && element->*ElementParts::kName == name)
            taken.push_back(element);
        else
            kept.push_back(child);
    }
    // The parent's list is replaced after the loop, because changing it during the loop would
    // invalidate the iteration.
    children.swap(kept);
    return taken;
}

} // namespace AkNeural_820
