#ifndef STATBASE_TESTS_XERCESTESTSUPPORT_H
#define STATBASE_TESTS_XERCESTESTSUPPORT_H

// Reading written documents back with the XML parser library: a test fixture that keeps the
// library initialised, a parse from memory that opens nothing outside the document, and text
// conversions for the parser's strings.

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace xercestest {

namespace xc = xercesc;

// The whole file (empty when it cannot be read).
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A parser string as UTF-8.
inline std::string Utf8(const XMLCh* text) {
    if (text == nullptr) return std::string();
    xc::TranscodeToStr t(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(t.str()), t.length());
}

// A parser string made from local text, released at the end of the scope.
struct XercesText {
    explicit XercesText(const char* s) : m(xc::XMLString::transcode(s)) {}
    ~XercesText() { xc::XMLString::release(&m); }
    XercesText(const XercesText&) = delete;
    XercesText& operator=(const XercesText&) = delete;
    XMLCh* m;
};

// Keeps the parser library initialised for the test suite.
class XercesSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xc::XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { xc::XMLPlatformUtils::Terminate(); }
};

// The document text parsed without validation, external DTD or external entities; errors
// and fatal errors are collected with their line numbers.
class ParsedText {
public:
    ParsedText(const std::string& text, bool namespaces, const char* name) {
        fParser.setValidationScheme(xc::XercesDOMParser::Val_Never);
        fParser.setDoNamespaces(namespaces);
        fParser.setDoSchema(false);
        fParser.setLoadExternalDTD(false);
        fParser.setDisableDefaultEntityResolution(true);  // no external entity is ever opened
        fParser.setCreateEntityReferenceNodes(false);
        fParser.setErrorHandler(&fErrors);
        xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), name);
        fParser.parse(source);
    }

    XMLSize_t ErrorCount() const { return fParser.getErrorCount(); }
    const std::string& Messages() const { return fErrors.messages; }
    xc::DOMDocument* Document() { return fParser.getDocument(); }

private:
    class CollectErrors : public xc::HandlerBase {
    public:
        void warning(const xc::SAXParseException&) override {}
        void error(const xc::SAXParseException& e) override { Record(e); }
        void fatalError(const xc::SAXParseException& e) override { Record(e); }
        std::string messages;

    private:
        void Record(const xc::SAXParseException& e) {
            messages += "line " + std::to_string(e.getLineNumber()) + ": " + Utf8(e.getMessage()) + "\n";
        }
    };

    CollectErrors fErrors;  // outlives the parser that reports to it
    xc::XercesDOMParser fParser;
};

} // namespace xercestest

#endif
