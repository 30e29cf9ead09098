#ifndef TREEEVAL_SRC_TRANSLATORTEXT_H
#define TREEEVAL_SRC_TRANSLATORTEXT_H

// DOM helpers of the tree plug-in's PMML translator.

#include "pmmlcore/BaseTranslator.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

#include <string>

namespace AkVelmoraScore_820 {
namespace TreeText {

/// Whether the element (non-null) has that tag name.
inline bool Named(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& tag) {
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

/// Whether the element carries the attribute at all (present, even when empty).
inline bool HasAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& name) {
    XMLCh* xName = XERCES_CPP_NAMESPACE::XMLString::transcode(name.c_str());
    const bool present = element->getAttributeNode(xName) != nullptr;
    XERCES_CPP_NAMESPACE::XMLString::release(&xName);
    return present;
}

} // namespace TreeText
} // namespace AkVelmoraScore_820

#endif
