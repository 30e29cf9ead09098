#ifndef XMLPARSE_SRC_AKXERRORCOLLECTOR_H
#define XMLPARSE_SRC_AKXERRORCOLLECTOR_H

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <string>

namespace AkXML_820 {

// Keeps the parser library's message of the first error or fatal error of a parse (UTF-8);
// warnings are ignored.
class AkXErrorCollector : public XERCES_CPP_NAMESPACE::ErrorHandler {
public:
    void warning(const XERCES_CPP_NAMESPACE::SAXParseException&) override {}
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& e) override { Keep(e); }
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& e) override { Keep(e); }
    void resetErrors() override {
        fFailed = false;
        fMessage.clear();
    }

    bool Failed() const { return fFailed; }
    const std::string& Message() const { return fMessage; }

private:
    void Keep(const XERCES_CPP_NAMESPACE::SAXParseException& e) {
        if (fFailed) return;
        fFailed = true;
        fMessage = ToUTF8(e.getMessage());
    }

    bool fFailed = false;
    std::string fMessage;
};

} // namespace AkXML_820

#endif
