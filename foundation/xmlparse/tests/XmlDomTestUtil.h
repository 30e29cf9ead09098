#ifndef XMLPARSE_TESTS_XMLDOMTESTUTIL_H
#define XMLPARSE_TESTS_XMLDOMTESTUTIL_H

// Helpers for the DOM-reading tests: documents parsed from strings, fixture paths, a scoped
// C locale switch.

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXMLReadWrite.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace xmlparse_test {

inline std::string DataPath(const std::string& name) { return std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name; }
inline std::string SharedDataPath(const std::string& name) { return std::string(AK_TESTDATA_DIR) + "/" + name; }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A document parsed from text; the parser library stays initialised while the object lives.
class ParsedDoc {
public:
    explicit ParsedDoc(const std::string& xml) {
        std::istringstream in(xml);
        fStatus = fReader.ParseToDOM(in);
    }
    bool ok() const { return fStatus.IsOK(); }
    XERCES_CPP_NAMESPACE::DOMDocument* doc() { return fReader.GetDocument(); }
    XERCES_CPP_NAMESPACE::DOMElement* root() { return doc() ? doc()->getDocumentElement() : nullptr; }
    AkXML_820::AkXMLReadWrite& reader() { return fReader; }

private:
    AkXML_820::AkXMLReadWrite fReader;
    AkCommon_820::AkStatus fStatus;
};

// Switches the whole C locale for the scope (skips nothing: the caller checks Active()).
class ScopedCLocale {
public:
    explicit ScopedCLocale(const char* name) : fSaved(std::setlocale(LC_ALL, nullptr)) {
        fActive = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedCLocale() { std::setlocale(LC_ALL, fSaved.c_str()); }
    bool Active() const { return fActive; }

private:
    std::string fSaved;
    bool fActive;
};

} // namespace xmlparse_test

#endif
