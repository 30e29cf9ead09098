#ifndef AUTOLINFIT_TESTS_TABRIXTESTSUPPORT_H
#define AUTOLINFIT_TESTS_TABRIXTESTSUPPORT_H

// Helpers of the statistical-output document tests: the flat text of what one section builder
// appends, the document written by ExportTabrix, the names of an element's children and the
// golden documents of tests/data.

#include "ParsedDocument.h"
#include "autolinfit/output/ALMTabrixExporter.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace almtabrix {

// The element's text without line feeds.
inline std::string Flat(const AkXML_820::XMLElement& e) {
    AkXML_820::ExportFormat format;
    format.SetFormat(false);
    std::string out;
    e.ToString(out, format);
    return out;
}

// What the builder appends to an empty scratch element, as flat text without the scratch tags.
inline std::string Appended(const std::function<void(AkXML_820::XMLElement*)>& build) {
    AkXML_820::XMLElement scratch("s");
    build(&scratch);
    const std::string text = Flat(scratch);
    if (text == "<s/>") return std::string();
    return text.substr(3, text.size() - 3 - 4);
}

// The document ExportTabrix writes; the export must succeed.
inline std::string Document(AkALM_820::ALMTabrixExporter& exporter) {
    std::ostringstream out;
    EXPECT_TRUE(exporter.ExportTabrix(out, nullptr).IsOK());
    return out.str();
}

inline std::string Text(const XMLCh* s) {
    char* c = XERCES_CPP_NAMESPACE::XMLString::transcode(s);
    std::string out(c);
    XERCES_CPP_NAMESPACE::XMLString::release(&c);
    return out;
}

// The tag names of the element's element children, in order.
inline std::vector<std::string> ChildNames(const XERCES_CPP_NAMESPACE::DOMElement* e) {
    std::vector<std::string> names;
    for (auto* c = e != nullptr ? e->getFirstElementChild() : nullptr; c != nullptr; c = c->getNextElementSibling())
        names.push_back(Text(c->getTagName()));
    return names;
}

// The first element child of that name; null when there is none.
inline XERCES_CPP_NAMESPACE::DOMElement* Child(const XERCES_CPP_NAMESPACE::DOMElement* e, const std::string& name) {
    for (auto* c = e != nullptr ? e->getFirstElementChild() : nullptr; c != nullptr; c = c->getNextElementSibling())
        if (Text(c->getTagName()) == name) return c;
    return nullptr;
}

inline std::string GoldenPath(const std::string& name) { return std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name; }

inline std::string ReadGolden(const std::string& name) {
    std::ifstream in(GoldenPath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace almtabrix

#endif
