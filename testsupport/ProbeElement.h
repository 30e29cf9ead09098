#ifndef TESTSUPPORT_PROBEELEMENT_H
#define TESTSUPPORT_PROBEELEMENT_H

// The root element of a small document of the XML library's DOM, made once per test binary and
// kept until the process ends: the counters of the library's DOM calls make their probe event on
// it (CountingNodeLists.h, CountingElementVisits.h). The library stays initialised from then on.

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace probeelement {

inline XERCES_CPP_NAMESPACE::DOMElement* ProbeElement() {
    static XERCES_CPP_NAMESPACE::DOMElement* const root = [] {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        static const XMLCh kCore[] = {'C', 'o', 'r', 'e', 0};
        static const XMLCh kProbe[] = {'p', 'r', 'o', 'b', 'e', 0};
        XERCES_CPP_NAMESPACE::DOMImplementation* implementation =
            XERCES_CPP_NAMESPACE::DOMImplementationRegistry::getDOMImplementation(kCore);
        XERCES_CPP_NAMESPACE::DOMDocument* document = implementation->createDocument(nullptr, kProbe, nullptr);
        document->getDocumentElement()->appendChild(document->createElement(kProbe));
        return document->getDocumentElement();
    }();
    return root;
}

// The name probed for: the root's one child.
inline const XMLCh* ProbeName() {
    static const XMLCh kProbe[] = {'p', 'r', 'o', 'b', 'e', 0};
    return kProbe;
}

} // namespace probeelement

#endif
