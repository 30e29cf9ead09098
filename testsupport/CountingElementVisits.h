#ifndef TESTSUPPORT_COUNTINGELEMENTVISITS_H
#define TESTSUPPORT_COUNTINGELEMENTVISITS_H

// The XML library's read of an element's tag name, replaced in a test binary by one that counts
// its calls while an ElementVisitCounting::ArmedCounter lives and answers as the library does.
// The library is a shared object whose virtual tables bind this function by name, so the
// binary's definition takes the place of the library's for every element of every document.
// Include this header in exactly one source file of the binary.

#include "ArmedElementVisitCounter.h"
#include "ProbeElement.h"

#include <xercesc/dom/impl/DOMElementImpl.hpp>

const XMLCh* XERCES_CPP_NAMESPACE::DOMElementImpl::getTagName() const {
    if (ElementVisitCounting::gArmed.load(std::memory_order_relaxed)) {
        ElementVisitCounting::gVisits.fetch_add(1, std::memory_order_relaxed);
    }
    return fName;
}

void ElementVisitCounting::ProbeOneVisit() {
    if (probeelement::ProbeElement()->getTagName() == nullptr) ADD_FAILURE() << "the probe's element has no name";
}

#endif
