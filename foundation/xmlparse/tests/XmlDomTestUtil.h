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
        m_status = m_reader.ParseToDOM(in);
    }
    bool ok() const { return m_status.IsOK(); }
    XERCES_CPP_NAMESPACE::DOMDocument* doc() { return m_reader.GetDocument(); }
    XERCES_CPP_NAMESPACE::DOMElement* root() { return doc() ? doc()->getDocumentElement() : nullptr; }
    AkXML_820::AkXMLReadWrite& reader() { return m_reader; }

private:
    AkXML_820::AkXMLReadWrite m_reader;
    AkCommon_820::AkStatus m_status;
};

// Switches the whole C locale for the scope (skips nothing: the caller checks Active()).
class ScopedCLocale {
public:
    explicit ScopedCLocale(const char* name) : m_saved(std::setlocale(LC_ALL, nullptr)) {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedCLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool Active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active;
};

} // namespace xmlparse_test

#endif
