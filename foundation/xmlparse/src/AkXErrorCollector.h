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
        m_failed = false;
        m_message.clear();
    }

    bool Failed() const { return m_failed; }
    const std::string& Message() const { return m_message; }

private:
    void Keep(const XERCES_CPP_NAMESPACE::SAXParseException& e) {
        if (m_failed) return;
        m_failed = true;
        m_message = ToUTF8(e.getMessage());
    }

    bool m_failed = false;
    std::string m_message;
};

} // namespace AkXML_820

#endif
