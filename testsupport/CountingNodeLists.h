#ifndef TESTSUPPORT_COUNTINGNODELISTS_H
#define TESTSUPPORT_COUNTINGNODELISTS_H

// The XML library's list of an element's descendants by tag name, replaced in a test binary by
// one that counts its calls while a NodeListCounting::ArmedCounter lives and answers as the
// library does (the owner document's pooled list). The library is a shared object whose
// virtual tables bind this function by name, so the binary's definition takes the place of the
// library's for every element of every document.
// Include this header in exactly one source file of the binary.

#include "ArmedNodeListCounter.h"
#include "ProbeElement.h"

#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMElementImpl.hpp>

XERCES_CPP_NAMESPACE::DOMNodeList* XERCES_CPP_NAMESPACE::DOMElementImpl::getElementsByTagName(
    const XMLCh* tagname) const {
    if (NodeListCounting::gArmed.load(std::memory_order_relaxed)) {
        NodeListCounting::gRequests.fetch_add(1, std::memory_order_relaxed);
    }
    return static_cast<DOMDocumentImpl*>(getOwnerDocument())->getDeepNodeList(this, tagname);
}

void NodeListCounting::ProbeOneRequest() {
    XERCES_CPP_NAMESPACE::DOMNodeList* list =
        probeelement::ProbeElement()->getElementsByTagName(probeelement::ProbeName());
    if (list == nullptr || list->getLength() != 1) ADD_FAILURE() << "the probe's list is not the library's";
}

#endif
