#ifndef TREEEVAL_SRC_TRANSLATORTEXT_H
#define TREEEVAL_SRC_TRANSLATORTEXT_H

// DOM helpers of the tree plug-in's PMML translator.

#include "pmmlcore/BaseTranslator.h"

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXName.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
namespace TreeText {

/// Whether the element (non-null) has that tag name, compared in place: the readings ask this
/// of every element.
inline bool Named(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* tag) {
    return element != nullptr && AkXML_820::XStrEqualsUTF8Str(element->getTagName(), tag);
}
inline bool Named(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& tag) {
    return Named(element, tag.c_str());
}

/// Whether the element carries the attribute at all (present, even when empty).
inline bool HasAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& name) {
    const AkXML_820::AkXName text(name.c_str());
    return element->getAttributeNode(text.Get()) != nullptr;
}

/// Up to limit elements of that tag name below top (top itself left out), in document order,
/// found by one walk of top's subtree. A node list of the XML library walks the subtree again
/// whenever its length is asked for, so a loop over it costs the square of the subtree.
inline std::vector<XERCES_CPP_NAMESPACE::DOMElement*> ElementsNamed(XERCES_CPP_NAMESPACE::DOMNode* top,
                                                                   const std::string& tag,
                                                                   size_t limit = static_cast<size_t>(-1)) {
    return AkXML_820::ElementsBelow(top, tag.c_str(), limit);
}

/// One level of a recursive reading, counted in depth for as long as it lives.
class DepthLevel {
public:
    explicit DepthLevel(int& depth) : fDepth(depth) { ++fDepth; }
    ~DepthLevel() { --fDepth; }
    DepthLevel(const DepthLevel&) = delete;
    DepthLevel& operator=(const DepthLevel&) = delete;

private:
    int& fDepth;
};

/// The element that holds the derived fields of all the sources in order: null for none, the
/// only source itself, else a new element of the document (not in its tree, freed with it)
/// holding copies of every source's children.
inline XERCES_CPP_NAMESPACE::DOMElement* JoinDerivedFields(XERCES_CPP_NAMESPACE::DOMDocument* document,
                                                          const std::vector<XERCES_CPP_NAMESPACE::DOMElement*>& sources) {
    if (sources.empty()) return nullptr;
    if (sources.size() == 1) return sources.front();
    XERCES_CPP_NAMESPACE::DOMElement* joined =
        document->createElementNS(sources.front()->getNamespaceURI(), sources.front()->getTagName());
    for (XERCES_CPP_NAMESPACE::DOMElement* source : sources) {
        for (XERCES_CPP_NAMESPACE::DOMElement* child = BaseTranslator::GetFirstChildElt(source); child != nullptr;
             child = BaseTranslator::GetNextSiblingElt(child)) {
            joined->appendChild(child->cloneNode(true));
        }
    }
    return joined;
}

} // namespace TreeText
} // namespace AkVelmoraScore_820

#endif
