#ifndef NEURALFIT_NNXMLELEMENT_H
#define NEURALFIT_NNXMLELEMENT_H

#include "statbase/xml/XMLElement.h"

#include <string>
#include <utility>
#include <vector>

namespace AkNeural_820 {

/// The key an element search compares with the name sought.
class IXMLElementVisitor {
public:
    virtual ~IXMLElementVisitor() = default;
    virtual std::string Visit(const AkXML_820::XMLElement* element) = 0;
};

/// The element's name; an empty text for a null element.
class NNXMLVisitor : public IXMLElementVisitor {
public:
    std::string Visit(const AkXML_820::XMLElement* element) override;
};

/// An element with a name search over any element tree: the child list or the attribute list
/// of the first element, in document order, whose key equals the name and whose list is not
/// empty; a matching element hides its own descendants. The lists hold pointers that stay
/// owned by the tree.
class NNXMLElement : public AkXML_820::XMLElement {
public:
    explicit NNXMLElement(const std::string& name) : XMLElement(name) {}
    /// Such an element is never copied: null.
    NNXMLElement* Clone() const override { return nullptr; }

    std::string GetElementName() const { return fName; }
    /// Searches this element's tree; empty for a null visitor or an empty name.
    std::vector<AkXML_820::XMLInterface*> GetSubXMLs(IXMLElementVisitor* visitor, const std::string& name) const;
    std::vector<AkXML_820::XMLAttribute*> GetXMLAttributes(IXMLElementVisitor* visitor, const std::string& name) const;

    /// The same searches over a tree of plain elements.
    static std::vector<AkXML_820::XMLInterface*> FindSubXMLs(const AkXML_820::XMLElement* root,
                                                             IXMLElementVisitor* visitor, const std::string& name);
    static std::vector<AkXML_820::XMLAttribute*> FindXMLAttributes(const AkXML_820::XMLElement* root,
                                                                   IXMLElementVisitor* visitor,
                                                                   const std::string& name);
    /// The name of any element.
    static const std::string& NameOf(const AkXML_820::XMLElement& element);
    /// The element's attributes as name and value texts, in order.
    static std::vector<std::pair<std::string, std::string>> AttributesOf(const AkXML_820::XMLElement& element);
    /// Takes the element children of that name out of the parent, in order; the caller owns
    /// them from then on.
    static std::vector<AkXML_820::XMLElement*> TakeChildren(AkXML_820::XMLElement& parent, const std::string& name);
};

} // namespace AkNeural_820

#endif
