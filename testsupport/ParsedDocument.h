#ifndef TESTSUPPORT_PARSEDDOCUMENT_H
#define TESTSUPPORT_PARSEDDOCUMENT_H

// A small XML text parsed into a DOM for reader tests; the parser platform lives as long as
// the document.
#include "xmlparse/AkXMLReadWrite.h"
#include "xmlparse/AkXPlatformInit.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

class ParsedDocument {
public:
    explicit ParsedDocument(const std::string& xml) {
        std::istringstream in(xml);
        EXPECT_TRUE(fReader.ParseToDOM(in).IsOK()) << xml;
    }
    XERCES_CPP_NAMESPACE::DOMElement* Root() { return fReader.GetDocument()->getDocumentElement(); }
    XERCES_CPP_NAMESPACE::DOMDocument* Get() { return fReader.GetDocument(); }

private:
    AkXML_820::AkXPlatformInit fInit;
    AkXML_820::AkXMLReadWrite fReader;
};

#endif
