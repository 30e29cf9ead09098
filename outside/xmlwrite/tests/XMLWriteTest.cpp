#include "xmlwrite/XMLWrite.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace xml_write_test {

using namespace xmlu_800;

std::string Serialise(const XMLElement& root) {
    ExportFormat format;
    format.SetFormat(true);
    std::string text;
    root.ToString(text, format);
    return text;
}

// The document type stays open so that its caller can close it (or add an internal subset
// first); the element tree is the foundation's, escaping and number texts included.
TEST(XMLWrite, DocumentTypeLeftOpenAndElementTreeSerialised) {
    std::unique_ptr<XMLDocType> docType(XMLDocType::Create("Tree", "Tree.dtd", 0));
    ExportFormat format;
    format.SetFormat(true);
    std::string text;
    docType->ToString(text, format);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE Tree SYSTEM \"Tree.dtd\"");
    std::unique_ptr<XMLDocType> copy(docType->Clone());
    std::string copied;
    copy->ToString(copied, format);
    EXPECT_EQ(copied, text);

    std::unique_ptr<XMLElement> root(XMLElement::Create("Tree"));
    root->AddAttribute("Name", "a<b & \"c\"");
    root->AddAttribute("Count", 0.1 + 0.2);
    XMLElement* value = XMLElement::Create("Value");
    value->AddElement(XMLString::Create("x<y"));
    root->AddElement(value);
    EXPECT_EQ(Serialise(*root), "\n<Tree Name=\"a&lt;b &amp; &quot;c&quot;\" Count=\"0.3\">"
                                "\n<Value>x&lt;y</Value>\n</Tree>");
}

// WriteUTF converts from the locale's code set (the tests run in the "C" locale, whose bytes
// above 127 are read as Latin-1); Write passes the bytes through.
TEST(XMLWrite, StreamWriterConvertsOnlyThroughWriteUTF) {
    const std::string text = "caf\xE9";
    std::ostringstream converted;
    XMLIO(converted).WriteUTF(text);
    EXPECT_EQ(converted.str(), "caf\xC3\xA9");
    std::ostringstream raw;
    XMLIO(raw).Write(text);
    EXPECT_EQ(raw.str(), text);
}

}  // namespace xml_write_test
